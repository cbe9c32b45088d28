/*
 * Points file descriptor 1 at a temporary file and turns the loader's fatal exit into an exception
 * while a map is read, then undoes both and returns the printed text with flags telling how far
 * the load got.
 */
#include "tools/mapinfo/captured_load.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/fatal.h"
#include "map/file_ops.h"
#include "map/loader.h"

namespace {
struct Refusal {};

[[noreturn]] void ThrowRefusal(int) { throw Refusal{}; }

void ReadAndLoad(const std::string& path, CapturedLoad* load) {
  load->length = ReadWholeFile(path.c_str(), load->bytes);
  load->read = true;
  LoadBSPBytes(path.c_str(), load->bytes.data(), load->length);
  load->loaded = true;
}
}  // namespace

bool LoadMapCapturing(const std::string& path, CapturedLoad* load, std::string* error) {
  // Text already buffered must leave before the switch, or it would land in the report.
  std::fflush(stdout);
  std::FILE* sink = std::tmpfile();
  int saved = sink != nullptr ? dup(STDOUT_FILENO) : -1;
  if (saved < 0 || dup2(fileno(sink), STDOUT_FILENO) < 0) {
    *error = std::string("cannot set the loader's output aside: ") + std::strerror(errno);
    if (saved >= 0) close(saved);
    if (sink != nullptr) std::fclose(sink);
    return false;
  }
  SetFatalExitHandler(ThrowRefusal);
  try {
    ReadAndLoad(path, load);
  } catch (const Refusal&) {
  }
  SetFatalExitHandler(nullptr);
  // Flushed while descriptor 1 is still the sink.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::rewind(sink);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, sink)) > 0) load->report.append(buffer, n);
  std::fclose(sink);
  return true;
}
