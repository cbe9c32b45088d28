// Packs and compresses the rows of the visibility sets.
#include "tools/mkmap/visibility_rows.h"

#include <algorithm>
#include <map>

namespace {
// Turns each leaf's set into a bit row, shortens its zero bytes and appends it to one shared
// block, with an offset per leaf. PackRow sizes the row by rounding leafCount - 1 bits up to whole
// bytes; leaf 9 becomes bit 0 of byte 1.
std::vector<uint8_t> PackRow(const LeafSet& set, int32_t leafCount) {
  std::vector<uint8_t> bytes(static_cast<size_t>((leafCount - 1 + 7) / 8), 0);
  for (int32_t leaf = 1; leaf < leafCount; ++leaf) {
    if (Has(set, leaf)) bytes[(leaf - 1) >> 3] |= static_cast<uint8_t>(1u << ((leaf - 1) & 7));
  }
  std::vector<uint8_t> row;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] != 0) {
      row.push_back(bytes[i++]);
      continue;
    }
    size_t run = 0;
    // The count must fit a byte, so 300 zero bytes become 0, 255, 0, 45.
    while (i < bytes.size() && bytes[i] == 0 && run < 255) {
      ++run;
      ++i;
    }
    row.push_back(0);
    row.push_back(static_cast<uint8_t>(run));
  }
  return row;
}
}  // namespace

std::vector<uint8_t> EncodeVisibility(const std::vector<LeafSet>& sees, std::vector<int32_t>* offsets) {
  int32_t leafCount = static_cast<int32_t>(sees.size());
  std::vector<uint8_t> data;
  std::map<std::vector<uint8_t>, int32_t> stored;
  offsets->assign(static_cast<size_t>(leafCount), -1);
  for (int32_t leaf = 1; leaf < leafCount; ++leaf) {
    std::vector<uint8_t> row = PackRow(sees[leaf], leafCount);
    // The size before appending is where a new row starts; for a duplicate, emplace keeps the
    // earlier offset.
    auto [it, inserted] = stored.emplace(row, static_cast<int32_t>(data.size()));
    if (inserted) data.insert(data.end(), row.begin(), row.end());
    (*offsets)[leaf] = it->second;
  }
  return data;
}
