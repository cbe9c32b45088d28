// SHA-256 digests (through GLib's GChecksum), written as 64 lower-case hex
// digits: the gallery's manifest names maps and colour files by them.
#pragma once

#include <cstddef>
#include <string>

std::string Sha256Hex(const void* data, size_t size);
