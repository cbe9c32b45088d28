// File operations of the loader. Each one ends the program through
// FatalError on failure, so callers never see an error value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Opens path for reading bytes; "Error opening <path>: <system text>" on failure.
std::FILE* OpenReadOrFail(const char* path);

// The length of the stream's file; the stream's position is unchanged. A
// file too large for the format's 32-bit offsets is refused, naming path.
int32_t GetFileLength(std::FILE* stream, const char* path);

// Reads exactly count bytes; "File read failure" otherwise.
void ReadOrFail(std::FILE* stream, void* destination, int32_t count);

// Reads the whole file into buffer, followed by one zero byte; returns the
// file's length (the buffer holds length + 1 bytes).
int32_t ReadWholeFile(const char* path, std::vector<uint8_t>& buffer);
