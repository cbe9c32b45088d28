/*
 * Opens, fills and publishes output files, singly or as a set. Open takes one of two routes: an
 * existing target that is not a regular file is opened directly and temporary_ stays empty, while
 * a regular or new one gets a temporary file named in temporary_. That string steers the rest,
 * since Place renames and Discard unlinks only when it is set. The order is Open, writes to the
 * stream, Finish, Place; a failed Finish or Place ends in Discard.
 */
#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Links are followed by hand because rename would replace the link itself, not the file behind it.
// A relative target counts from the link's folder: out/latest pointing to v2.bsp gives out/v2.bsp.
// A dangling link resolves to the missing name, which is then created.
std::string ResolveOutputPath(const std::string& path) {
  fs::path current(path);
  // A bound on hops, as the system has: a loop of links stays a loop.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) break;
    fs::path next = fs::read_symlink(current, ec);
    if (ec) break;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return current.string();
}

// Compares device and inode, so spelling does not matter. If stat fails on either path the answer
// is false, even for two equal strings.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string OutputFile::Failure(const std::string& reason) const {
  return "cannot write " + (path_.empty() ? std::string("''") : path_) + ": " + reason;
}

bool OutputFile::Open(std::string* error) {
  Discard();
  if (path_.empty()) {
    *error = Failure("the path is empty");
    return false;
  }
  // What the path names as the system follows it: /dev/stdout on a pipe is
  // a link to no file, but the system opens the pipe through it.
  struct stat info;
  bool exists = stat(path_.c_str(), &info) == 0;
  if ((exists && S_ISDIR(info.st_mode)) || path_.back() == '/') {
    *error = Failure("it is a folder");
    return false;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    // A device, FIFO or pipe takes the bytes itself; replacing it would break
    // it. A FIFO is opened without waiting: with no reader it is refused.
    int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      *error = Failure(errno == ENXIO ? "it is a FIFO with no reader" : std::strerror(errno));
      return false;
    }
    // O_NONBLOCK is for the open alone; left on, a write to a full pipe would fail with EAGAIN
    // instead of waiting.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
      *error = Failure(std::strerror(errno));
      close(fd);
      return false;
    }
    return true;
  }
  target_ = ResolveOutputPath(path_);
  fs::path target(target_);
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path temporary = target;
    // Kept in the target's folder, since rename cannot cross file systems. For out/a.bsp, process
    // 812 first tries out/.a.bsp.812-0.tmp; O_EXCL makes a taken name fail, and the next serial is
    // tried.
    temporary.replace_filename("." + target.filename().string() + "." + std::to_string(getpid()) +
                               "-" + std::to_string(serial++) + ".tmp");
    // The file's mode follows the umask, or the replaced file's.
    mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      *error = Failure(std::strerror(errno));
      return false;
    }
    // open applies the umask to mode: under 022, an old file of 0664 would come back as 0644
    // without this.
    if (exists) fchmod(fd, mode);
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
      *error = Failure(std::strerror(errno));
      close(fd);
      unlink(temporary.c_str());
      return false;
    }
    temporary_ = temporary.string();
    return true;
  }
  *error = Failure("no temporary file name is free beside it");
  return false;
}

bool OutputFile::Finish(std::string* error) {
  if (stream_ == nullptr) {
    *error = Failure("it was not opened");
    return false;
  }
  // The stream's error flag remembers earlier failed writes, which a successful fflush would not
  // reveal.
  bool failed = std::ferror(stream_) != 0;
  int writeErrno = errno;
  bool flushed = std::fflush(stream_) == 0;
  if (!flushed) writeErrno = errno;
  bool closed = std::fclose(stream_) == 0;
  if (!closed && flushed) writeErrno = errno;
  // fclose ends the stream even when it fails, so the pointer is dropped before Discard could
  // close it again.
  stream_ = nullptr;
  if (failed || !flushed || !closed) {
    *error = Failure(std::strerror(writeErrno != 0 ? writeErrno : EIO));
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Place(std::string* error) {
  if (temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    *error = Failure(std::strerror(errno));
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void OutputFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputSet::MakeFolder(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::path folder(path);
  if (folder.filename().empty() && folder.has_parent_path() && folder != folder.root_path()) {
    folder = folder.parent_path();  // "out/" is "out"
  }
  // The folders that do not exist yet, innermost first.
  std::vector<fs::path> missing;
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    // Looks at the entry itself, so a link whose target is gone is reported here and not taken for
    // a missing folder to create.
    fs::file_status link = fs::symlink_status(at, ec);
    if (fs::is_symlink(link) && !fs::exists(at, ec)) {
      *error = "it is a symbolic link to " + fs::read_symlink(at, ec).string() + ", which does not exist";
      return false;
    }
    if (fs::exists(link)) break;
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (it->filename() == "." || it->filename() == "..") continue;
    if (!fs::create_directory(*it, ec) && ec) {
      *error = ec.message();
      return false;
    }
    // Recorded one by one, so that after a failure further in Discard can still remove the outer
    // ones.
    madeFolders_.push_back(it->string());
  }
  if (!fs::is_directory(folder, ec)) {
    *error = "it is not a folder";
    return false;
  }
  return true;
}

OutputFile* OutputSet::Open(const std::string& path, std::string* error) {
  files_.push_back(std::make_unique<OutputFile>(path));
  if (!files_.back()->Open(error)) {
    files_.pop_back();
    return nullptr;
  }
  // The vector holds pointers, so later calls do not move this file; the address lasts until Place
  // or Discard empties the set.
  return files_.back().get();
}

bool OutputSet::Place(std::string* error) {
  for (std::unique_ptr<OutputFile>& file : files_) {
    if (!file->Place(error)) {
      Discard();
      return false;
    }
  }
  files_.clear();
  madeFolders_.clear();
  return true;
}

void OutputSet::Discard() {
  // Temporary files go first, as rmdir removes only empty folders.
  for (std::unique_ptr<OutputFile>& file : files_) file->Discard();
  files_.clear();
  // Innermost first; a folder that holds anything else stays.
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) rmdir(it->c_str());
  madeFolders_.clear();
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error) {
  OutputFile file(path);
  if (!file.Open(error)) return false;
  // A short write leaves the stream's error set; Commit reports it.
  if (size > 0) std::fwrite(data, 1, size, file.Stream());
  return file.Commit(error);
}
