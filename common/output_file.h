// Writing output files whole or not at all. A new or regular output is
// written to a temporary file beside it and renamed over it once complete,
// so a failed or interrupted write leaves the old file (or none). An output
// that already exists and is not a regular file (a device, a FIFO) is
// written directly and never replaced; a FIFO that no one reads is refused
// at once instead of waiting for a reader. A symbolic link is written
// through to its target. Every message names the path the user gave.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
  bool Commit(std::string* error) { return Finish(error) && Place(error); }

  // Flushes and closes; the file stays beside its name until Place. False
  // with *error set and nothing left behind when any write failed.
  bool Finish(std::string* error);
  // Renames a finished file into place.
  bool Place(std::string* error);

  // Closes and removes an unfinished or unplaced temporary file.
  void Discard();

  const std::string& Path() const { return path_; }

 private:
  std::string Failure(const std::string& reason) const;

  std::string path_;       // as given
  std::string temporary_;  // empty when writing directly
  std::string target_;     // what the rename replaces
  std::FILE* stream_ = nullptr;
};

// Several outputs that appear together or not at all: each is written
// beside its name and finished, and Place renames them all into place. A
// set that is discarded (or destroyed unplaced) removes what it wrote and
// the folders it made.
class OutputSet {
 public:
  OutputSet() = default;
  ~OutputSet() { Discard(); }
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Creates the folder and its missing parents, remembering those it made.
  // False with *error set to the reason ("it is a symbolic link to X, which
  // does not exist", the system's text).
  bool MakeFolder(const std::string& path, std::string* error);
  // A new member of the set, opened; nullptr with *error set.
  OutputFile* Open(const std::string& path, std::string* error);
  // Renames every finished member into place. False with *error set.
  bool Place(std::string* error);
  void Discard();

 private:
  std::vector<std::unique_ptr<OutputFile>> files_;
  std::vector<std::string> madeFolders_;  // outermost first
};

// The whole of data as the file at path.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error);

// The file that writing path changes: a symbolic link's final target,
// otherwise path itself.
std::string ResolveOutputPath(const std::string& path);

// True when both paths name one existing file (through links, other paths
// or hard links).
bool SameFile(const std::string& a, const std::string& b);
