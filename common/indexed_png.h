// Writes a palette-indexed image as an 8-bit indexed PNG carrying its
// 256-entry palette, through libpng with its default settings, so that the
// same pixels and palette always give the same bytes. The stream is
// written by the caller's OutputFile (whole or not at all).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// palette: 256 entries of 8-bit red, green, blue. False when libpng fails,
// with *reason (when given) the system's reason for a failed write and
// libpng's own message folded in: "No space left on device (libpng: Write
// Error)"; libpng prints nothing itself.
bool WriteIndexedPng(std::FILE* file, const uint8_t* pixels, int width, int height,
                     const uint8_t palette[256][3], std::string* reason = nullptr);
