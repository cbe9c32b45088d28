// libFuzzer's custom mutator hook for both fuzz targets: inputs are mutated
// as maps (map_mutator.h), with libFuzzer's own byte mutations among them.
#include <cstddef>
#include <cstdint>

#include "fuzz/map_mutator.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return MutateMap(data, size, maxSize, seed, LLVMFuzzerMutate);
}
