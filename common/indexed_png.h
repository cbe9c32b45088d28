// Writes a palette-indexed image as an 8-bit indexed PNG carrying its
// 256-entry palette, through libpng with its default settings, so that the
// same pixels and palette always give the same bytes. The stream is
// written by the caller's OutputFile (whole or not at all).
#pragma once

#include <cstdint>
#include <cstdio>

// palette: 256 entries of 8-bit red, green, blue. False when libpng fails.
bool WriteIndexedPng(std::FILE* file, const uint8_t* pixels, int width, int height,
                     const uint8_t palette[256][3]);
