// Visibility rows in the file's run-length form: bit (i - 1) of a row for
// leaf i (leaf 0 has no bit), eight leaves per byte, least significant bit
// first; a 0 byte followed by a count m stands for m bytes of 0.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkmap/leaf_set.h"

// The visibility data; offsets[leaf] receives each empty leaf's row offset
// (identical rows are stored once) and -1 for leaf 0.
std::vector<uint8_t> EncodeVisibility(const std::vector<LeafSet>& sees, std::vector<int32_t>* offsets);
