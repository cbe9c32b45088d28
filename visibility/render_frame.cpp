#include "visibility/render_frame.h"

#include <algorithm>
#include <cmath>

#include "common/bitset.h"
#include "common/stage_clock.h"
#include "visibility/leaf_visibility.h"
#include "visibility/under_water.h"

namespace {
void SwayBandRows(void* context, int32_t first, int32_t end, BandScratch* scratch) {
  const FrameView& frame = *static_cast<const FrameView*>(context);
  if (scratch->saved.size() < static_cast<size_t>(frame.width)) scratch->saved.resize(static_cast<size_t>(frame.width));
  SwayRows(frame, first, end, scratch->saved.data());
}

// Whether the box (minimum x, y, z, maximum x, y, z) reaches the inner side
// of every frustum plane.
bool BoxInFrustum(const float box[6], const FrustumPlane planes[FrustumPlaneCount]) {
  for (int p = 0; p < FrustumPlaneCount; ++p) {
    const FrustumPlane& plane = planes[p];
    double dot = 0;
    for (int i = 0; i < 3; ++i) dot += static_cast<double>(plane.normal[i] < 0 ? box[i] : box[3 + i]) * plane.normal[i];
    if (dot < plane.distance) return false;
  }
  return true;
}

// Whether the box reaches a potentially visible leaf of the world's tree
// below the reference.
bool BoxTouchesVisibleLeaf(const MapData& map, const FrameSets& sets, int32_t child, const float box[6]) {
  while (child >= 0) {
    const MapNode& node = map.nodes[child];
    const MapPlane& plane = map.planes[node.planeIndex];
    double low = 0, high = 0;
    for (int i = 0; i < 3; ++i) {
      double a = static_cast<double>(box[i]) * plane.normal[i];
      double b = static_cast<double>(box[3 + i]) * plane.normal[i];
      low += std::min(a, b);
      high += std::max(a, b);
    }
    bool front = high >= plane.distance;
    bool back = low < plane.distance;
    if (front && back) {
      if (BoxTouchesVisibleLeaf(map, sets, node.children[0], box)) return true;
      child = node.children[1];
    } else {
      child = node.children[front ? 0 : 1];
    }
  }
  return TestBit(sets.visibleLeafBits.data(), ~child);
}

// A brush model's tree, far side first, drawing each node's faces on the
// camera's side of its plane; its faces are not marked by the culling.
void DrawModelNode(Renderer* renderer, const FrameView& frame, int32_t child) {
  if (child < 0) return;
  const MapData& map = *renderer->map;
  const MapNode& node = map.nodes[child];
  int32_t side = PointPlaneSide(frame.position, map.planes[node.planeIndex]);
  DrawModelNode(renderer, frame, node.children[side == 1 ? 0 : 1]);
  for (int32_t f = node.firstFace; f < node.firstFace + node.faceCount; ++f) {
    if (map.faces[f].side == side) renderer->drawFace(renderer, frame, f);
  }
  DrawModelNode(renderer, frame, node.children[side == 1 ? 1 : 0]);
}

// Before the cache evicts a surface the frame under way has used: what was
// recorded so far is filled while every surface it reads is still there.
void FillBeforeEviction(void* context) {
  Renderer* renderer = static_cast<Renderer*>(context);
  if (renderer->current != nullptr) FlushFrameWork(&renderer->work, *renderer->current);
}
}  // namespace

int64_t SurfaceBudgetFor(const FrameGeometry& frame) {
  // A finer frame (mip factor m) draws a face at a level about log2 m finer,
  // with about m x m times the texels; the budget grows with m, up to six
  // times the classic one, which holds a heavy map's frames at 4K.
  double m = std::min(std::max(frame.mipFactor, 1.0), 6.0);
  return static_cast<int64_t>(CacheByteBudget * m);
}

std::unique_ptr<Renderer> CreateRenderer(const MapData& map, const uint8_t* colourMap,
                                         const RendererOptions& options) {
  auto renderer = std::make_unique<Renderer>();
  renderer->map = &map;
  renderer->colourMap = colourMap;
  renderer->frame = options.frame;
  ResetFrameSets(&renderer->sets, map);
  ResetFaceDrawState(&renderer->faces, map);
  int64_t budget = options.surfaceBudget > 0 ? options.surfaceBudget : SurfaceBudgetFor(options.frame);
  ResetSurfaceCache(&renderer->cache, map.faceCount, budget, options.frame.maxSurfaceExtent);
  renderer->cache.beforeEvictingUsed = FillBeforeEviction;
  renderer->cache.hookContext = renderer.get();
  int32_t threads = options.threads;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  threads = 1;  // a build without threads draws with the calling thread alone
#endif
  if (threads > 1) renderer->pool = std::make_unique<BandPool>(threads);
  PrepareFrameWork(&renderer->work, options.frame, renderer->pool.get());
  renderer->framesDrawn = options.firstFrame;
  renderer->classic = options.classic;
  if (!options.classic) renderer->extras = FindMapExtras(map, colourMap);
  if (renderer->extras != nullptr && !renderer->extras->models.empty()) {
    renderer->depth.assign(static_cast<size_t>(FramePixels(options.frame)), 0.0f);
  }
  return renderer;
}

FrameView MakeFrameView(const Renderer& renderer, uint8_t* target, int32_t pitch,
                        const ViewState& view) {
  FrameView frame;
  frame.target = {target, pitch};
  frame.depth = {renderer.depth.empty() ? nullptr : const_cast<float*>(renderer.depth.data()),
                 renderer.frame.width};
  frame.width = renderer.frame.width;
  frame.height = renderer.frame.height;
  frame.view = &view;
  for (int i = 0; i < 3; ++i) frame.position[i] = view.origin[i];
  SetupFrustum(view, renderer.frame.frustumSlope, frame.frustum);
  frame.number = renderer.framesDrawn;
  frame.skyDirections = renderer.extras != nullptr && renderer.extras->sky
                            ? SkyDirections(view, renderer.frame)
                            : Gradients{};
  return frame;
}

void RenderFrame(Renderer* renderer, uint8_t* target, int32_t pitch, const ViewState& view) {
  const MapData& map = *renderer->map;
  FrameView frame = MakeFrameView(*renderer, target, pitch, view);
  // Surfaces fetched from here on belong to this frame.
  renderer->cache.frame = frame.number + 1;
  bool clear;
  {
    StageScope timing(Stage::Visibility);
    // No visibility: the frame is cleared; every leaf counts as visible.
    clear = !MarkVisibleSet(map, &renderer->sets, frame.position);
    CullVisibleSet(map, &renderer->sets, frame.frustum);
  }
  StageScope timing(Stage::Walk);
  // Only a brush model's faces read the depth: a frame that draws none
  // neither clears nor writes it.
  ChooseBrushModels(renderer, frame);
  if (renderer->modelsNow.empty()) frame.depth.values = nullptr;
  renderer->current = &frame;
  BeginFrameWork(&renderer->work, frame, clear);
  BeginFrameFaces(&renderer->faces);
  renderer->depthUse = frame.depth.values != nullptr ? DepthUse::Write : DepthUse::None;
  DrawTree(renderer, frame);
  if (!renderer->modelsNow.empty()) {
    renderer->depthUse = DepthUse::Test;
    DrawBrushModels(renderer, frame);
  }
  EndFrameFaces(&renderer->faces);
  FlushFrameWork(&renderer->work, frame);
  // The visible set's leaf is the view leaf.
  if (renderer->extras != nullptr && renderer->extras->liquid && LeafIsLiquid(map, renderer->sets.setLeaf)) {
    RunOverRows(&renderer->work, frame, SwayBandRows, &frame);
  }
  renderer->current = nullptr;
  renderer->pixelsWritten += CollectFrameCounts(&renderer->work);
  ++renderer->framesDrawn;
}

void DrawTree(Renderer* renderer, const FrameView& frame) {
  DrawNode(renderer, frame, renderer->map->models[0].rootNode);
}

void DrawNode(Renderer* renderer, const FrameView& frame, int32_t child) {
  if (child < 0) return;
  if (renderer->sets.nodeMarks[child] == 0) return;
  const MapData& map = *renderer->map;
  const MapNode& node = map.nodes[child];
  int32_t side = PointPlaneSide(frame.position, map.planes[node.planeIndex]);
  if (side == 1) {
    DrawNode(renderer, frame, node.children[0]);
    DrawNodeFaces(renderer, frame, child, 1);
    DrawNode(renderer, frame, node.children[1]);
  } else {
    DrawNode(renderer, frame, node.children[1]);
    DrawNodeFaces(renderer, frame, child, 0);
    DrawNode(renderer, frame, node.children[0]);
  }
}

void DrawNodeFaces(Renderer* renderer, const FrameView& frame, int32_t node, int32_t side) {
  const MapData& map = *renderer->map;
  const MapNode& n = map.nodes[node];
  uint8_t* marks = renderer->sets.markedFaceBits.data();
  for (int32_t f = n.firstFace; f < n.firstFace + n.faceCount; ++f) {
    if (!TestBit(marks, f)) continue;
    if (map.faces[f].side == side) renderer->drawFace(renderer, frame, f);
    ClearBit(marks, f);
  }
}

void ChooseBrushModels(Renderer* renderer, const FrameView& frame) {
  renderer->modelsNow.clear();
  if (renderer->extras == nullptr) return;
  const MapData& map = *renderer->map;
  for (int32_t m : renderer->extras->models) {
    const MapModel& model = map.models[m];
    if (!BoxInFrustum(model.bounds, frame.frustum)) continue;
    if (!BoxTouchesVisibleLeaf(map, renderer->sets, map.models[0].rootNode, model.bounds)) continue;
    renderer->modelsNow.push_back(m);
  }
}

void DrawBrushModels(Renderer* renderer, const FrameView& frame) {
  const MapData& map = *renderer->map;
  for (int32_t m : renderer->modelsNow) DrawModelNode(renderer, frame, map.models[m].rootNode);
}
