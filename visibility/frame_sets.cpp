#include "visibility/frame_sets.h"

#include "common/bitset.h"
#include "map/map_data.h"

FrameSets visibility_detail::frameSets;

void SizeFrameSets() {
  const MapData& map = Map();
  FrameSets& sets = Sets();
  size_t leafBytes = static_cast<size_t>(BitSetBytes(map.leafCount + 8));
  size_t faceBytes = static_cast<size_t>(BitSetBytes(map.faceCount));
  size_t nodes = static_cast<size_t>(map.nodeCount);
  if (sets.visibleLeafBits.size() == leafBytes && sets.markedFaceBits.size() == faceBytes &&
      sets.nodeMarks.size() == nodes) {
    return;
  }
  sets.visibleLeafBits.assign(leafBytes, 0);
  sets.markedFaceBits.assign(faceBytes, 0);
  sets.nodeMarks.assign(nodes, 0);
}
