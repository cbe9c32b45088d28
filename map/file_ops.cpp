#include "map/file_ops.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "common/fatal.h"

std::FILE* OpenReadOrFail(const char* path) {
  std::FILE* stream = std::fopen(path, "rb");
  if (stream != nullptr) {
    // A directory opens for reading on this platform but holds no bytes.
    struct stat info;
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::fclose(stream);
      stream = nullptr;
      errno = EISDIR;
    }
  }
  if (stream == nullptr) FatalError("Error opening %s: %s", path, std::strerror(errno));
  return stream;
}

int32_t GetFileLength(std::FILE* stream) {
  long position = std::ftell(stream);
  std::fseek(stream, 0, SEEK_END);
  long end = std::ftell(stream);
  std::fseek(stream, position, SEEK_SET);
  if (end < 0 || end > INT32_MAX - 1) FatalError("File too large: %ld bytes", end);
  return static_cast<int32_t>(end);
}

void ReadOrFail(std::FILE* stream, void* destination, int32_t count) {
  size_t read = std::fread(destination, 1, static_cast<size_t>(count), stream);
  if (read != static_cast<size_t>(count)) FatalError("File read failure");
}

int32_t ReadWholeFile(const char* path, std::vector<uint8_t>& buffer) {
  std::FILE* stream = OpenReadOrFail(path);
  int32_t length = GetFileLength(stream);
  try {
    buffer.assign(static_cast<size_t>(length) + 1, 0);
  } catch (const std::bad_alloc&) {
    std::fclose(stream);
    FatalError("Out of memory reading %s (%d bytes)", path, length);
  }
  ReadOrFail(stream, buffer.data(), length);
  std::fclose(stream);
  return length;
}
