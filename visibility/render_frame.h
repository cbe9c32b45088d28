// Tree traversal and frame rendering. A Renderer holds everything the frames
// of one loaded map keep and reuse: the per-frame sets, face drawing's
// state, the surface cache, the recorded work of the frame under way and the
// threads that fill it. RenderFrame draws one frame into a target: frustum,
// visible leaves, culling, then a walk of the marked nodes far side first,
// so that near faces overwrite far ones.
//
// On a map with extras (visibility/map_extras.h) and unless the renderer is
// classic, sky and liquid faces and texture sequences are drawn as they
// are meant to look at the frame's number, and after the world each brush
// model an entity shows, in its own tree's order, tested pixel by pixel
// against the depth the world's faces wrote (there is a depth buffer only
// then). With the camera in a liquid, the frame's rows sway. The classic
// renderer, and every map without extras, draws the world alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "map/map_data.h"
#include "texture/surface_cache.h"
#include "view/frame_geometry.h"
#include "view/view_state.h"
#include "visibility/band_pool.h"
#include "visibility/cull.h"
#include "visibility/face_draw.h"
#include "visibility/frame_sets.h"
#include "visibility/frame_view.h"
#include "visibility/frame_work.h"
#include "visibility/map_extras.h"

struct RendererOptions {
  FrameGeometry frame = ClassicFrame();
  int32_t threads = 1;       // 1: the frame is drawn by the calling thread alone
  int64_t surfaceBudget = 0;  // 0: SurfaceBudgetFor(frame)
  bool classic = false;       // the world alone, every face lit, nothing moving
  uint32_t firstFrame = 0;    // the number of the first frame drawn
};

// The surface cache's byte budget for frames of this geometry: 16 MB for the
// classic frame, growing with the mip factor (finer frames choose finer
// levels, whose surfaces are larger).
int64_t SurfaceBudgetFor(const FrameGeometry& frame);

// The face drawing the walk calls: DrawFace, unless a test records the order.
using DrawFaceFunction = void (*)(Renderer* renderer, const FrameView& frame, int32_t face);

struct Renderer {
  const MapData* map;
  const uint8_t* colourMap;  // 64 rows of 256
  FrameGeometry frame;
  FrameSets sets;
  FaceDrawState faces;
  SurfaceCache cache;
  FrameWork work;
  std::unique_ptr<BandPool> pool;  // none with one thread
  DrawFaceFunction drawFace = DrawFace;
  uint32_t framesDrawn = 0;            // frames drawn, from the first frame's number
  const FrameView* current = nullptr;  // the frame under way
  int64_t pixelsWritten = 0;           // since the renderer was made
  bool classic = false;
  std::unique_ptr<MapExtras> extras;  // none when classic or when the map has none
  std::vector<float> depth;           // the frame's 1/z, when brush models are drawn
  std::vector<int32_t> modelsNow;     // the brush models the frame under way draws
  DepthUse depthUse = DepthUse::None;  // what the faces drawn now do with it
};

// A renderer for the map (and colour map), both of which must outlive it.
std::unique_ptr<Renderer> CreateRenderer(const MapData& map, const uint8_t* colourMap,
                                         const RendererOptions& options = {});

// The frame view of the renderer's next frame: into target, rows of pitch
// bytes, seen through view (made by SetupView with the renderer's geometry).
FrameView MakeFrameView(const Renderer& renderer, uint8_t* target, int32_t pitch,
                        const ViewState& view);

// Draws the frame seen through view into target.
void RenderFrame(Renderer* renderer, uint8_t* target, int32_t pitch, const ViewState& view);

void DrawTree(Renderer* renderer, const FrameView& frame);

void DrawNode(Renderer* renderer, const FrameView& frame, int32_t child);

// Draws the node's marked faces whose side is `side` and clears the marks of
// all its marked faces.
void DrawNodeFaces(Renderer* renderer, const FrameView& frame, int32_t node, int32_t side);

// Chooses, into modelsNow, the brush models the map's entities show that
// may be in view: in the frustum, and touching a potentially visible leaf.
// Reads the frame's visible set, which the walk leaves as it is.
void ChooseBrushModels(Renderer* renderer, const FrameView& frame);

// Draws the brush models chosen for the frame.
void DrawBrushModels(Renderer* renderer, const FrameView& frame);
