// fuzz_render: the input is a map file; one that passes validation is drawn
// by the viewer's own frame loop on the headless display, classic and as
// drawn by default (sky, liquids, sequences, brush models), three frames
// from each of several cameras: the start point, the middle of its
// vertices, inside a leaf, outside the map, far away, exactly on a vertex
// and on a node plane, each turned with non-zero angles. The first two
// frames are drawn from the same camera, and a frame depends on the map,
// the camera and its frame number alone, never on what was drawn before:
// classic, the second is the first again; by default, a fresh renderer
// drawing the second frame's number over the first frame draws the second.
// Between the second and the third the keys turn, pitch, roll and move the
// camera. The last 12 bytes of the input move one more camera and choose
// its angles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "map/map_data.h"
#include "platform/headless.h"
#include "shell/viewer.h"
#include "texture/colour_map.h"
#include "texture/surface_cache.h"
#include "view/view_state.h"

namespace {
struct CameraChoice {
  float position[3];
  CameraAngles angles;
};

// Bounds of the map's finite vertices of moderate size; the unit cube when
// there are none.
void VertexBounds(const MapData& map, float low[3], float high[3]) {
  bool any = false;
  for (int32_t i = 0; i < map.vertexCount; ++i) {
    const float* p = map.vertices[i].point;
    bool usable = true;
    for (int k = 0; k < 3; ++k) usable = usable && std::isfinite(p[k]) && std::fabs(p[k]) < 1e7f;
    if (!usable) continue;
    for (int k = 0; k < 3; ++k) {
      low[k] = any ? std::fmin(low[k], p[k]) : p[k];
      high[k] = any ? std::fmax(high[k], p[k]) : p[k];
    }
    any = true;
  }
  if (!any) {
    for (int k = 0; k < 3; ++k) {
      low[k] = 0;
      high[k] = 1;
    }
  }
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::vector<CameraChoice> ChooseCameras(const MapData& map, const uint8_t* data, size_t size) {
  float low[3], high[3];
  VertexBounds(map, low, high);
  std::vector<CameraChoice> cameras;
  auto add = [&](float x, float y, float z, uint16_t pitch, uint16_t roll, uint16_t yaw) {
    cameras.push_back({{x, y, z}, {pitch, roll, yaw}});
  };
  float mid[3];
  for (int k = 0; k < 3; ++k) mid[k] = low[k] * 0.5f + high[k] * 0.5f;
  add(500, 240, 100, 0, 0, 0);
  add(mid[0], mid[1], mid[2], 0, 0, 8192);
  add(mid[0], mid[1], mid[2], 60000, 3000, 45000);
  // The middle of the first open leaf's box.
  if (map.leafCount > 1) {
    const MapLeaf& leaf = map.leaves[1];
    add((leaf.boxMin[0] + leaf.boxMax[0]) * 0.5f, (leaf.boxMin[1] + leaf.boxMax[1]) * 0.5f,
        (leaf.boxMin[2] + leaf.boxMax[2]) * 0.5f, 16384, 0, 20000);
  }
  // Outside the bounds, looking back in; and very far away.
  add(high[0] + 300, high[1] + 300, high[2] + 100, 2000, 0, 40960);
  add(low[0] - 300, low[1] - 300, low[2] - 100, 64000, 500, 8192);
  add(1e6f, -1e6f, 5e5f, 1000, 2000, 3000);
  // Exactly on a vertex of the first drawable face, and on the root plane.
  for (int32_t f = 0; f < map.faceCount; ++f) {
    const MapFace& face = map.faces[f];
    if (face.edgeRefCount <= 0) continue;
    const float* p = map.vertices[EdgeRefVertex(map, map.edgeList[face.firstEdgeRef])].point;
    add(p[0], p[1], p[2], 0, 0, 30000);
    break;
  }
  int32_t root = map.models[0].rootNode;
  if (root >= 0) {
    const MapPlane& plane = map.planes[map.nodes[root].planeIndex];
    add(plane.normal[0] * plane.distance, plane.normal[1] * plane.distance,
        plane.normal[2] * plane.distance, 4096, 0, 16384);
  }
  if (size >= sizeof(MapHeader) + 12) {
    const uint8_t* tail = data + size - 12;
    float p[3];
    for (int k = 0; k < 3; ++k) p[k] = mid[k] + static_cast<int16_t>(ReadU16(tail + 2 * k)) * 0.25f;
    add(p[0], p[1], p[2], ReadU16(tail + 6), ReadU16(tail + 8), ReadU16(tail + 10));
  }
  return cameras;
}

std::vector<uint8_t> firstFrame;
bool drawnClassic = false;

// Frame 1 drawn by a renderer of its own over frame 0, from the same camera,
// with a surface cache that holds one surface (which changes no frame).
std::vector<uint8_t> DrawnAfresh(uint32_t number) {
  RendererOptions options;
  options.firstFrame = number;
  options.surfaceBudget = static_cast<int64_t>(options.frame.maxSurfaceExtent) * options.frame.maxSurfaceExtent +
                          SurfaceHeaderCharge;
  std::unique_ptr<Renderer> fresh = CreateRenderer(Map(), ColourMap(), options);
  ViewState view;
  const CameraState& camera = ShownCamera();
  SetupView(&view, fresh->frame, camera.position, camera.angles);
  std::vector<uint8_t> pixels = firstFrame;
  RenderFrame(fresh.get(), pixels.data(), fresh->frame.width, view);
  return pixels;
}

// Frame 1 is drawn from frame 0's camera; after it the keys start turns of
// all three angles and a move forward and up; the third frame is the last.
void OnFrame(int frame) {
  const Renderer& renderer = *CurrentRenderer();
  const SurfaceCache& cache = renderer.cache;
  if (cache.bytesInUse > cache.budget) __builtin_trap();
  if (frame == 0) firstFrame = ShownPixels();
  if (frame == 1) {
    std::vector<uint8_t> expected = drawnClassic ? firstFrame : DrawnAfresh(renderer.framesDrawn - 1);
    if (ShownPixels() != expected) __builtin_trap();
    QueueKeys("dvqw3");
  }
  if (frame == 2) QueueKeys("Q");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Initialise();
  // Any colour map will do; this one uses every index.
  static uint8_t colourMap[ColourMapBytes];
  for (int i = 0; i < ColourMapBytes; ++i) colourMap[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  LoadColourMap(colourMap);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return -1;
  if (!fuzz_support::LoadInput(data, size)) return 0;
  const std::vector<CameraChoice> cameras = ChooseCameras(Map(), data, size);
  for (bool classic : {true, false}) {
    RenderChoice choice{{}, 1};
    choice.classic = classic;
    drawnClassic = classic;
    PrepareRenderer(choice);
    for (const CameraChoice& camera : cameras) {
      ResetHeadless();
      Headless().onShow = OnFrame;
      ViewerStart start;
      for (int k = 0; k < 3; ++k) start.position[k] = camera.position[k];
      start.angles = camera.angles;
      RunViewer(start);
      if (Headless().framesShown != 3) __builtin_trap();
    }
  }
  return 0;
}
