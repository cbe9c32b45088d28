// fuzz_load: the input is a map file; it is loaded and validated through
// LoadBSPBytes. Every input must either load or be refused with status 1.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Initialise();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return -1;
  fuzz_support::LoadInput(data, size);
  return 0;
}
