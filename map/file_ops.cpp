/*
 * Reads whole files into memory, ending in FatalError on failure. ReadWholeFile opens the stream,
 * measures it, sizes the buffer and then fills it.
 */
#include "map/file_ops.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "common/fatal.h"
#include "common/input_file.h"

std::FILE* OpenReadOrFail(const char* path) {
  // Only a regular file is read: a folder holds no bytes, and a FIFO or a
  // device could block the open or never end.
  std::string reason;
  int fd = OpenRegularFile(path, &reason);
  if (fd < 0) FatalError("Error opening %s: %s", path, reason.c_str());
  // On success the stream owns the descriptor, and fclose releases both.
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    // Saved first, because close may change errno.
    int error = errno;
    close(fd);
    FatalError("Error opening %s: %s", path, std::strerror(error));
  }
  return stream;
}

int32_t GetFileLength(std::FILE* stream, const char* path) {
  long position = std::ftell(stream);
  std::fseek(stream, 0, SEEK_END);
  long end = std::ftell(stream);
  std::fseek(stream, position, SEEK_SET);
  // The limit leaves room for the extra byte ReadWholeFile adds, so length + 1 still fits in
  // int32_t.
  if (end < 0 || end > INT32_MAX - 1) {
    FatalError("File too large: %s is %ld bytes, more than the %d a map may have", path, end,
               INT32_MAX - 1);
  }
  return static_cast<int32_t>(end);
}

void ReadOrFail(std::FILE* stream, void* destination, int32_t count) {
  size_t read = std::fread(destination, 1, static_cast<size_t>(count), stream);
  if (read != static_cast<size_t>(count)) FatalError("File read failure");
}

int32_t ReadWholeFile(const char* path, std::vector<uint8_t>& buffer) {
  std::FILE* stream = OpenReadOrFail(path);
  int32_t length = GetFileLength(stream, path);
  try {
    // One zero byte follows the contents and is not counted in the returned length. An empty file
    // yields a buffer of one byte and returns 0.
    buffer.assign(static_cast<size_t>(length) + 1, 0);
  } catch (const std::bad_alloc&) {
    std::fclose(stream);
    FatalError("Out of memory reading %s (%d bytes)", path, length);
  }
  ReadOrFail(stream, buffer.data(), length);
  std::fclose(stream);
  return length;
}
