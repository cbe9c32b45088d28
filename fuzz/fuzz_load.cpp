// fuzz_load: the input is a map file; it is loaded and validated through
// LoadBSPBytes. Every input must either load or be refused with status 1.
// A map that loads is then read as the renderer and the tools read its sky,
// liquids, texture sequences and brush models, and what the loader promises
// of them is checked: every model's faces and tree inside the map, every
// sequence frame a texture of the directory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "map/brush_models.h"
#include "map/entities.h"
#include "map/map_data.h"
#include "map/texture_kinds.h"

namespace {
void Check(bool promise) {
  if (!promise) std::abort();
}

// Counts the nodes of model m's tree, checking each child on the way.
int64_t WalkModel(const MapData& map, int32_t m) {
  int64_t nodes = 0;
  std::vector<int32_t> stack;
  if (map.models[m].rootNode >= 0) stack.push_back(map.models[m].rootNode);
  while (!stack.empty()) {
    int32_t n = stack.back();
    stack.pop_back();
    Check(n < map.nodeCount && ++nodes <= map.nodeCount);
    for (int16_t child : map.nodes[n].children) {
      if (child >= 0) {
        stack.push_back(child);
      } else {
        Check(~child < map.leafCount);
      }
    }
  }
  return nodes;
}

void ReadFeatures() {
  const MapData& map = Map();
  for (int32_t f = 0; f < map.faceCount; ++f) {
    TextureKind kind = FaceTextureKind(map, f);
    Check(kind >= TextureKind::Ordinary && kind <= TextureKind::OtherLiquid);
  }
  int32_t textures = map.textureDataSize >= 4 ? TextureCount(map) : 0;
  for (const TextureSequence& sequence : FindTextureSequences(map)) {
    for (int32_t t : sequence.frames) Check(t >= 0 && t < textures);
    for (int32_t t : sequence.alternates) Check(t >= 0 && t < textures);
  }
  std::vector<uint8_t> drawn = DrawnBrushModels(ParseMapEntities(map), map.modelCount);
  Check(drawn.size() == static_cast<size_t>(map.modelCount));
  int64_t nodes = 0;
  for (int32_t m = 1; m < map.modelCount; ++m) {
    const MapModel& model = map.models[m];
    for (float value : model.bounds) Check(std::isfinite(value));
    Check(model.extra[1] >= 0 && model.extra[2] >= 0 &&
          static_cast<int64_t>(model.extra[1]) + model.extra[2] <= map.faceCount);
    nodes += WalkModel(map, m);
  }
  Check(nodes <= map.nodeCount);  // no two models share a node
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Initialise();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return -1;
  if (fuzz_support::LoadInput(data, size)) ReadFeatures();
  return 0;
}
