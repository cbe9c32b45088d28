// The per-frame sets of the renderer, sized from the map's counts: the
// potentially visible leaves, the faces marked for drawing, and the node
// marks of the culled tree.
#pragma once

#include <cstdint>
#include <vector>

#include "map/map_data.h"

struct FrameSets {
  // Bit k: leaf k may be visible this frame. A visibility row's last byte
  // may set up to 7 bits past the last leaf, so the set has room for them.
  std::vector<uint8_t> visibleLeafBits;
  // Bit k: face k is to be considered by the tree walk, which clears it.
  std::vector<uint8_t> markedFaceBits;
  // One per node: 1 when the walk is to enter the node.
  std::vector<uint8_t> nodeMarks;
  // The view leaf whose visible set visibleLeafBits holds (-1: none yet),
  // whether it had a visibility row, and the node marks above its visible
  // leaves before culling: all of it stays valid while the camera stays in
  // that leaf.
  int32_t setLeaf = -1;
  int32_t setHasRow = 0;
  std::vector<uint8_t> setNodeMarks;
  // Box-against-plane tests made since the count was last cleared.
  int64_t boxTests = 0;
};

// Sizes the sets for the map and clears them: the state at program start.
void ResetFrameSets(FrameSets* sets, const MapData& map);
