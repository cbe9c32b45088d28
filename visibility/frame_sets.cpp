#include "visibility/frame_sets.h"

#include "common/bitset.h"
#include "map/map_data.h"
#include "visibility/face_draw.h"

FrameSets visibility_detail::frameSets;

namespace {
size_t LeafBytes() { return static_cast<size_t>(BitSetBytes(Map().leafCount + 8)); }
size_t FaceBytes() { return static_cast<size_t>(BitSetBytes(Map().faceCount)); }
}  // namespace

void SizeFrameSets() {
  const FrameSets& sets = Sets();
  if (sets.visibleLeafBits.size() != LeafBytes() || sets.markedFaceBits.size() != FaceBytes() ||
      sets.nodeMarks.size() != static_cast<size_t>(Map().nodeCount)) {
    ResetFrameSets();
  }
}

void ResetFrameSets() {
  FrameSets& sets = Sets();
  size_t leafBytes = LeafBytes();
  size_t faceBytes = FaceBytes();
  size_t nodes = static_cast<size_t>(Map().nodeCount);
  sets.visibleLeafBits.assign(leafBytes, 0);
  sets.markedFaceBits.assign(faceBytes, 0);
  sets.nodeMarks.assign(nodes, 0);
  sets.setLeaf = -1;
  sets.setHasRow = 0;
  sets.setNodeMarks.assign(nodes, 0);
  ForgetFaceFrames();
}
