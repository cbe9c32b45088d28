/*
 * Shifts the rows of a drawn frame sideways in place. SwayRows takes each row's shift from
 * SwayOfRow and touches no other row, so separate bands can be swayed independently, given a line
 * buffer each.
 */
#include "visibility/under_water.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "texture/ripple.h"

bool LeafIsLiquid(const MapData& map, int32_t leaf) {
  int32_t contents = map.leaves[leaf].contents;
  return contents == ContentsWater || contents == ContentsSlime || contents == ContentsLava;
}

int32_t SwayOfRow(int32_t row, int32_t width, int32_t height, uint32_t number) {
  int32_t reach = std::max(1, width / 160);
  // The mask wraps the phase only while RippleSteps is a power of two.
  int32_t phase = static_cast<int32_t>((static_cast<uint64_t>(number) * 2) & (RippleSteps - 1));
  int32_t step = static_cast<int32_t>(static_cast<int64_t>(row) * 2 * RippleSteps / height);
  int64_t sine = RippleTable()[(step + phase) & (RippleSteps - 1)];  // 4 x 65536 at most
  // At the sine's peak with reach 2: (524288 + 131072) >> 18 = 2.
  return static_cast<int32_t>((sine * reach + (1 << 17)) >> 18);  // to the nearest pixel
}

void SwayRows(const FrameView& frame, int32_t first, int32_t end, uint8_t* line) {
  const int32_t width = frame.width;
  for (int32_t r = first; r < end; ++r) {
    uint8_t* pixels = frame.target.pixels + static_cast<ptrdiff_t>(r) * frame.target.pitch;
    int32_t shift = SwayOfRow(r, width, frame.height, frame.number);
    if (shift == 0) continue;
    // Pixels are read from a copy because the row is overwritten as it is read.
    std::memcpy(line, pixels, static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) pixels[x] = line[std::clamp(x + shift, 0, width - 1)];
  }
}
