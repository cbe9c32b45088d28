/*
 * Puts the frame's leaf, face and node sets into their starting state for a map, with sizes taken
 * from its counts and everything unmarked.
 */
#include "visibility/frame_sets.h"

#include "common/bitset.h"

void ResetFrameSets(FrameSets* sets, const MapData& map) {
  size_t nodes = static_cast<size_t>(map.nodeCount);
  sets->visibleLeafBits.assign(static_cast<size_t>(BitSetBytes(map.leafCount + 8)), 0);
  sets->markedFaceBits.assign(static_cast<size_t>(BitSetBytes(map.faceCount)), 0);
  sets->nodeMarks.assign(nodes, 0);
  sets->setLeaf = -1;
  sets->setHasRow = 0;
  sets->setNodeMarks.assign(nodes, 0);
  sets->boxTests = 0;
}
