// What both fuzz targets share: the fatal reporters unwind with an exception
// instead of ending the process, their reports go nowhere, one call loads
// the input as a map file. Both mutate their inputs as maps
// (custom_mutator.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/fatal.h"
#include "map/loader.h"

namespace fuzz_support {
struct FatalExit {
  int status;
};

[[noreturn]] inline void ThrowFatal(int status) { throw FatalExit{status}; }

// Called from LLVMFuzzerInitialize. libFuzzer reports on stderr, so only the
// viewer's own reports (stdout) are silenced.
inline void Initialise() {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  SetFatalExitHandler(ThrowFatal);
}

// True when the bytes load and pass validation. A refused map must report
// status 1, exactly as the program would exit.
inline bool LoadInput(const uint8_t* data, size_t size) {
  try {
    LoadBSPBytes("fuzz.bsp", data, static_cast<int32_t>(size));
  } catch (const FatalExit& exit) {
    if (exit.status != 1) std::abort();
    return false;
  }
  return true;
}
}  // namespace fuzz_support
