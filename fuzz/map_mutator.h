// A structure-aware mutator for map files, the custom mutator of both fuzz
// targets. Most mutations keep the file's lump table and edit what the
// records mean: an index, count or offset inside a record moved to a
// boundary (0, -1, the size of a table and its neighbours, the extremes of
// its type), a float set to not-a-number, an infinity, the largest finite
// value or a denormal, records added at the end of a lump (the later lumps
// move along), or a lump's extent in the header changed by a record. The
// rest are libFuzzer's own byte mutations, which also repair inputs too
// short for a header.
#pragma once

#include <cstddef>
#include <cstdint>

// Mutates the size bytes of data in place (room for maxSize) and returns
// the new size, as LLVMFuzzerCustomMutator does. byteMutate is libFuzzer's
// LLVMFuzzerMutate (a parameter, so that the mutator can be tried outside
// a fuzzer).
size_t MutateMap(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                 size_t (*byteMutate)(uint8_t* data, size_t size, size_t maxSize));
