// Opening and reading input files safely: only a regular file is read (a
// folder, FIFO, socket or device is refused before anything can block or be
// read without end), and never more than a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Opens path for reading; the descriptor of a regular file, or -1 with
// *error set: the system's reason ("No such file or directory") or what the
// path is instead ("is a folder, not a file", "is a FIFO, not a regular
// file"). The open itself never blocks.
int OpenRegularFile(const char* path, std::string* error);

// The whole file, when it holds at most maxBytes; false with *error set to
// one line that names path otherwise.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes,
                     std::string* error);

// Reads up to size bytes into destination and zero-fills the rest; *length
// is the file's own length. False with *error set when it cannot be read.
bool ReadFixedSizeFile(const std::string& path, uint8_t* destination, size_t size,
                       int64_t* length, std::string* error);
