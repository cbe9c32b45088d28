#include "visibility/render_frame.h"

#include <algorithm>
#include <cstring>

#include "common/bitset.h"
#include "common/stage_clock.h"
#include "map/map_data.h"
#include "texture/span.h"
#include "visibility/face_draw.h"
#include "visibility/frame_sets.h"
#include "visibility/leaf_visibility.h"

namespace {
DrawFaceFunction drawFace = DrawFace;
constexpr int32_t BackBufferBytes = 64000;
}  // namespace

void SetDrawFaceFunction(DrawFaceFunction function) {
  drawFace = function != nullptr ? function : DrawFace;
}

void RenderFrame(const float position[3]) {
  SizeFrameSets();
  FrustumPlane planes[FrustumPlaneCount];
  {
    StageScope timing(Stage::Visibility);
    SetupFrustum(planes);
    // No visibility: clear the frame; every leaf counts as visible.
    if (!MarkVisibleSet(position)) std::memset(ScreenBuffer(), 0, BackBufferBytes);
    CullVisibleSet(position, planes);
  }
  StageScope timing(Stage::Walk);
  BeginFrameFaces();
  DrawTree(position, planes);
  EndFrameFaces();
}

void DrawTree(const float position[3], const FrustumPlane planes[FrustumPlaneCount]) {
  Traversal().currentViewPoint = position;
  Traversal().currentFrustum = planes;
  DrawNode(Map().models[0].rootNode);
}

void DrawNode(int32_t child) {
  if (child < 0) return;
  if (Sets().nodeMarks[child] == 0) return;
  const MapData& map = Map();
  const MapNode& node = map.nodes[child];
  int32_t side = PointPlaneSide(Traversal().currentViewPoint, map.planes[node.planeIndex]);
  if (side == 1) {
    DrawNode(node.children[0]);
    DrawNodeFaces(child, 1);
    DrawNode(node.children[1]);
  } else {
    DrawNode(node.children[1]);
    DrawNodeFaces(child, 0);
    DrawNode(node.children[0]);
  }
}

void DrawNodeFaces(int32_t node, int32_t side) {
  const MapData& map = Map();
  const MapNode& n = map.nodes[node];
  uint8_t* marks = Sets().markedFaceBits.data();
  for (int32_t f = n.firstFace; f < n.firstFace + n.faceCount; ++f) {
    if (!TestBit(marks, f)) continue;
    if (map.faces[f].side == side) drawFace(f);
    ClearBit(marks, f);
  }
}
