// Writing output files whole or not at all. A new or regular output is
// written to a temporary file beside it and renamed over it once complete,
// so a failed or interrupted write leaves the old file (or none). An output
// that already exists and is not a regular file (a device, a FIFO) is
// written directly and never replaced; a symbolic link is written through
// to its target. Every message names the path the user gave.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Refuses an empty path and a folder; then opens the temporary file (or
  // the device). False with *error set.
  bool Open(std::string* error);
  std::FILE* Stream() { return stream_; }

  // Flushes and closes, then puts the file in place. False with *error set
  // and nothing left behind when any write failed.
  bool Commit(std::string* error);

  // Closes and removes an unfinished temporary file.
  void Discard();

 private:
  std::string Failure(const std::string& reason) const;

  std::string path_;       // as given
  std::string temporary_;  // empty when writing directly
  std::string target_;     // what the rename replaces
  std::FILE* stream_ = nullptr;
};

// The whole of data as the file at path.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error);

// The file that writing path changes: a symbolic link's final target,
// otherwise path itself.
std::string ResolveOutputPath(const std::string& path);

// True when both paths name one existing file (through links, other paths
// or hard links).
bool SameFile(const std::string& a, const std::string& b);
