/*
 * Reads files through a descriptor that has first been shown to be a regular file. Both readers
 * open with OpenRegularFile, which leaves the descriptor for its caller to close, then collect the
 * bytes with ReadFully and close it before looking at the result. They differ on size:
 * ReadRegularFile refuses a file over its bound, while ReadFixedSizeFile takes the first part and
 * reports the full length.
 */
#include "common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  return "is not a regular file";
}

// Reads until count bytes or the end; the bytes read, or -1.
ssize_t ReadFully(int fd, uint8_t* destination, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t got = read(fd, destination + done, count - done);
    // A signal interrupted the read before any byte arrived, so it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}
}  // namespace

int OpenRegularFile(const char* path, std::string* error) {
  // Without O_NONBLOCK, opening a FIFO that no one writes to waits for ever.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *error = std::strerror(errno);
    close(fd);
    return -1;
  }
  // Asks the open descriptor and not the path, so the answer holds for the very file that will be
  // read.
  if (!S_ISREG(info.st_mode)) {
    *error = KindOf(info.st_mode);
    close(fd);
    return -1;
  }
  // O_NONBLOCK was needed only for the open; the caller gets a descriptor with ordinary blocking
  // reads.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes,
                     std::string* error) {
  std::string reason;
  int fd = OpenRegularFile(path.c_str(), &reason);
  if (fd < 0) {
    *error = "cannot read " + path + ": " + reason;
    return false;
  }
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (ok && static_cast<uint64_t>(info.st_size) > maxBytes) {
    *error = "cannot read " + path + ": it is " + std::to_string(info.st_size) +
             " bytes, more than the " + std::to_string(maxBytes) + " taken";
    close(fd);
    return false;
  }
  // One byte past the bound tells a file that grew since fstat.
  bytes->assign(ok ? static_cast<size_t>(info.st_size) + 1 : 0, 0);
  ssize_t got = ok ? ReadFully(fd, bytes->data(), bytes->size()) : -1;
  // close may change errno, so the reason for a failed read is kept first.
  int readErrno = errno;
  close(fd);
  if (got < 0) {
    *error = "cannot read " + path + ": " + std::strerror(readErrno);
    return false;
  }
  if (static_cast<size_t>(got) > maxBytes) {
    *error = "cannot read " + path + ": it holds more than the " + std::to_string(maxBytes) +
             " bytes taken";
    return false;
  }
  // Drops the spare byte, and more if the file shrank after fstat.
  bytes->resize(static_cast<size_t>(got));
  return true;
}

bool ReadFixedSizeFile(const std::string& path, uint8_t* destination, size_t size,
                       int64_t* length, std::string* error) {
  // Clearing first provides the zero fill after a short file, and leaves zeros when the open
  // fails.
  std::memset(destination, 0, size);
  std::string reason;
  int fd = OpenRegularFile(path.c_str(), &reason);
  if (fd < 0) {
    *error = "cannot read " + path + ": " + reason;
    return false;
  }
  struct stat info;
  *length = fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
  ssize_t got = ReadFully(fd, destination, size);
  int readErrno = errno;
  close(fd);
  if (got < 0) {
    // A read can fail after part of the data has arrived; clearing again keeps that part from the
    // caller.
    std::memset(destination, 0, size);
    *error = "cannot read " + path + ": " + std::strerror(readErrno);
    return false;
  }
  return true;
}
