// Whole-or-nothing file writes through a temporary file and a rename.
#include "tools/mkpalette/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

// Writes the temporary file, closes it and renames it over the target, returning false at the
// first step that fails. Until the rename, an existing target is untouched.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::filesystem::path target(path);
  std::filesystem::path temporary = target;
  // The process id keeps concurrent processes from sharing a temporary name.
  temporary.replace_filename("." + target.filename().string() + "." + std::to_string(getpid()) + ".tmp");
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved because fclose may overwrite errno.
  int writeErrno = errno;
  // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
  bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    *error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    *error = "cannot rename " + temporary.string() + " to " + path + ": " + ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
