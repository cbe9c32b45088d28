// DrawSpans: the far wall of the bench room seen at a slant (strong
// perspective along each row), from the face's lit surface or from its
// texture's own level. "DrawSpan" fills a whole row per iteration, span by
// span, as one span of 320 pixels or as 40 spans of 8; "DrawSpans" draws a
// polygon's 200 spans at once, each 320 pixels or 8. Reports pixels per
// second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_room.h"
#include "map/map_data.h"
#include "texture/colour_map.h"
#include "texture/gradients.h"
#include "texture/span.h"
#include "texture/span_walk.h"
#include "texture/surface_build.h"
#include "texture/surface_cache.h"
#include "view/view_state.h"

namespace {
constexpr int32_t Width = 320;
constexpr int32_t Height = 200;

struct SpanScene {
  std::vector<uint8_t> screen;
  std::vector<int32_t> rows;  // rows whose every pixel lies on the wall
  SpanTarget target;
  SpanSource source;
  Gradients gradients;
  SurfaceCache cache;
  SpanScratch scratch;
};

bool InsideView(const Gradients& g, int32_t x, int32_t row, const TextureView& view) {
  double u, v;
  EvaluateTexturePoint(g, x, row, &u, &v);
  return u >= 0 && u < view.width && v >= 0 && v < view.height;
}

// Camera 40 units from the wall, turned 30 degrees toward +x: the wall fills
// the width, its depth growing several times from left to right.
void PrepareScene(SpanScene* scene, bool lit) {
  LoadBenchRoom();
  const MapData& map = Map();
  ResetSurfaceCache(&scene->cache, map.faceCount);
  const float position[3] = {60, 216, 128};
  ViewState view;
  SetupView(&view, ClassicFrame(), position, CameraAngles{0, 0, 5461});
  const int32_t face = RoomFarWall;
  int32_t mip = ChooseMipLevel(map, view, 1, face);
  FaceSurface surface = GetSurface(&scene->cache, map, ColourMap(), face, 0, mip);
  scene->gradients = SetupGradients(map, view, face, face, mip, surface.uOrigin, surface.vOrigin);
  for (int32_t row = 0; row < Height; ++row) {
    if (InsideView(scene->gradients, 0, row, surface.view) &&
        InsideView(scene->gradients, Width - 1, row, surface.view)) {
      scene->rows.push_back(row);
    }
  }
  if (lit) {
    scene->source = MakeSpanSource(SpanSourceKind::LitSurface, surface.view);
  } else {
    // As the cache's fallback draws a face: its texture's level, origin 0.
    TextureView texture;
    SelectTextureMip(map, &texture, 0, mip);
    scene->source = MakeSpanSource(SpanSourceKind::TextureLevel, texture);
    scene->gradients = SetupGradients(map, view, face, face, mip, 0, 0);
  }
  scene->screen.assign(static_cast<size_t>(Width) * Height, 0);
  scene->target = {scene->screen.data(), Width};
}

void DrawSpanBench(benchmark::State& state) {
  const bool lit = state.range(0) != 0;
  const int32_t length = static_cast<int32_t>(state.range(1));
  auto scene = std::make_unique<SpanScene>();
  PrepareScene(scene.get(), lit);
  if (scene->rows.empty()) {
    state.SkipWithError("no screen row lies wholly on the wall");
    return;
  }
  size_t next = 0;
  int64_t pixels = 0;
  for (auto _ : state) {
    int32_t row = scene->rows[next];
    next = next + 1 == scene->rows.size() ? 0 : next + 1;
    for (int32_t x = 0; x < Width; x += length) {
      const SpanRow span{row, x, x + length};
      DrawSpans(scene->target, scene->source, scene->gradients, &span, 1, &scene->scratch);
    }
    pixels += Width;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(scene->screen.data());
  state.SetItemsProcessed(pixels);
  state.counters["pixels"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
  state.SetLabel(std::string(lit ? "lit surface, " : "unlit texture, ") +
                 std::to_string(scene->rows.size()) + " rows");
}

// One call per iteration with a span on each of the 200 rows: the whole row,
// or 8 pixels that move along it from row to row (a thin slanted polygon).
void DrawSpansBench(benchmark::State& state) {
  const bool lit = state.range(0) != 0;
  const int32_t length = static_cast<int32_t>(state.range(1));
  auto scene = std::make_unique<SpanScene>();
  PrepareScene(scene.get(), lit);
  std::vector<SpanRow> spans;
  int64_t polygonPixels = 0;
  for (int32_t row : scene->rows) {
    int32_t firstX = length >= Width ? 0 : (row * length) % (Width - length);
    spans.push_back({row, firstX, firstX + std::min(length, Width)});
    polygonPixels += spans.back().endX - firstX;
  }
  if (spans.empty()) {
    state.SkipWithError("no screen row lies wholly on the wall");
    return;
  }
  int64_t pixels = 0;
  for (auto _ : state) {
    DrawSpans(scene->target, scene->source, scene->gradients, spans.data(),
              static_cast<int32_t>(spans.size()), &scene->scratch);
    pixels += polygonPixels;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(scene->screen.data());
  state.SetItemsProcessed(pixels);
  state.counters["pixels"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
  state.SetLabel(std::string(lit ? "lit surface, " : "unlit texture, ") +
                 std::to_string(spans.size()) + " spans");
}
}  // namespace

BENCHMARK(DrawSpanBench)
    ->Name("DrawSpan")
    ->ArgNames({"lit", "length"})
    ->Args({1, 320})
    ->Args({1, 8})
    ->Args({0, 320})
    ->Args({0, 8});

BENCHMARK(DrawSpansBench)
    ->Name("DrawSpans")
    ->ArgNames({"lit", "length"})
    ->Args({1, 320})
    ->Args({1, 8})
    ->Args({0, 320})
    ->Args({0, 8});
