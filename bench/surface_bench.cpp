// BuildSurface: a 256 x 256-texel region (the bench room's far wall) built
// from the 64 x 64 texture and its light samples at each level, in texels per
// second. GetSurface: requests that hit the cache, in hits per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_room.h"
#include "map/face_extents.h"
#include "map/map_data.h"
#include "texture/colour_map.h"
#include "texture/surface_build.h"
#include "texture/surface_cache.h"

namespace {
void BuildSurfaceBench(benchmark::State& state) {
  const int32_t mip = static_cast<int32_t>(state.range(0));
  LoadBenchRoom();
  const MapData& map = Map();
  const int32_t face = RoomFarWall;
  FaceExtents extents = FaceExtentsOf(map, face);
  // The extents count full-size texels, so the shift scales them to the level: 256 becomes 256,
  // 128, 64 or 32 for mips 0 to 3.
  int32_t width = (extents.uMax - extents.uMin) >> mip;
  int32_t height = (extents.vMax - extents.vMin) >> mip;
  if (width != 256 >> mip || height != 256 >> mip) {
    state.SkipWithError("the far wall's extent is not 256 x 256 texels");
    return;
  }
  TextureView texture;
  SelectTextureMip(map, &texture, 0, mip);
  std::vector<uint8_t> texels(static_cast<size_t>(width) * height);
  // The view points into the storage of texels, so the vector must not be resized while surface is
  // in use.
  TextureView surface{texels.data(), width, height};
  for (auto _ : state) {
    BuildSurface(map, ColourMap(), surface, texture, face, mip, extents);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(texels.data());
  // Widened to 64 bits before the multiplication: at mip 0 each iteration adds 65536 texels, which
  // soon passes 32 bits.
  int64_t built = static_cast<int64_t>(state.iterations()) * width * height;
  state.SetItemsProcessed(built);
  state.counters["texels"] =
      benchmark::Counter(static_cast<double>(built), benchmark::Counter::kIsRate);
}

void GetSurfaceHitBench(benchmark::State& state) {
  LoadBenchRoom();
  const MapData& map = Map();
  auto cache = std::make_unique<SurfaceCache>();
  ResetSurfaceCache(cache.get(), map.faceCount);
  // Requests the six faces at mip 0 once before the timing, so that the loop repeats requests
  // already made. The miss count is read after this, which leaves these first builds out of the
  // comparison below.
  for (int32_t f = 0; f < RoomFaceCount; ++f) GetSurface(cache.get(), map, ColourMap(), f, 0, 0);
  uint64_t misses = cache->counters.misses;
  int32_t face = 0;
  for (auto _ : state) {
    FaceSurface surface = GetSurface(cache.get(), map, ColourMap(), face, 0, 0);
    benchmark::DoNotOptimize(surface);
    face = face + 1 == RoomFaceCount ? 0 : face + 1;
  }
  // Compared once after the loop to keep the check out of the timing. A single miss would mix the
  // cost of a build into the hit rate.
  if (cache->counters.misses != misses) {
    state.SkipWithError("a request missed the cache");
    return;
  }
  int64_t hits = static_cast<int64_t>(state.iterations());
  state.SetItemsProcessed(hits);
  state.counters["hits"] =
      benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kIsRate);
}
}  // namespace

BENCHMARK(BuildSurfaceBench)->Name("BuildSurface")->ArgName("mip")->DenseRange(0, 3);
BENCHMARK(GetSurfaceHitBench)->Name("GetSurface/hit");
