// Writes a whole file or nothing: the bytes go to a temporary file beside the
// target, which is renamed over it only once everything was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False, with *error set to one line, when the file could not be written;
// no temporary file is left behind then.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
