#include "texture/span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "texture/span_points.h"
#include "texture/span_walk.h"

namespace {
struct SpanRun {
  int32_t x, count, u, v, uStep, vStep;
  bool operator==(const SpanRun&) const = default;
};

std::vector<SpanRun> Walk(const Gradients& g, int32_t row, int32_t firstX, int32_t endX) {
  std::vector<SpanRun> runs;
  WalkSpan(g, row, firstX, endX, [&](int32_t x, int32_t n, int32_t u, int32_t v, int32_t us, int32_t vs) {
    runs.push_back({x, n, u, v, us, vs});
  });
  return runs;
}

// A perspective mapping: U and V are not linear in x, so the evaluation
// points show in the results.
Gradients Perspective() {
  Gradients g{};
  g.uBase = 3;
  g.uStepX = 7;
  g.vBase = -40;
  g.vStepX = 2;
  g.vStepY = 1;
  g.qBase = 1;
  g.qStepX = 0.01;
  return g;
}

int32_t U(const Gradients& g, int32_t x, int32_t y) {
  double u, v;
  EvaluateTexturePoint(g, x, y, &u, &v);
  return ToFixed(u);
}
double UExact(const Gradients& g, int32_t x, int32_t y) {
  double u, v;
  EvaluateTexturePoint(g, x, y, &u, &v);
  return u;
}
}  // namespace

TEST(WalkSpan, RunsAndEvaluationPoints) {
  Gradients g = Perspective();
  const int32_t y = 5;
  // 1 pixel: its start point and zero steps, nothing else evaluated.
  std::vector<SpanRun> one = Walk(g, y, 10, 11);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].count, 1);
  EXPECT_EQ(one[0].u, U(g, 10, y));
  EXPECT_EQ(one[0].uStep, 0);
  EXPECT_EQ(one[0].vStep, 0);

  // 16 pixels: one last run whose end point is its own last pixel.
  std::vector<SpanRun> sixteen = Walk(g, y, 10, 26);
  ASSERT_EQ(sixteen.size(), 1u);
  EXPECT_EQ(sixteen[0].count, 16);
  EXPECT_EQ(sixteen[0].uStep, ToFixed((UExact(g, 25, y) - UExact(g, 10, y)) / 15));

  // 17 pixels: a run of 16 ending at firstX + 16 (steps shifted by 4), then
  // a single pixel from that end point.
  std::vector<SpanRun> seventeen = Walk(g, y, 10, 27);
  ASSERT_EQ(seventeen.size(), 2u);
  EXPECT_EQ(seventeen[0].count, 16);
  EXPECT_EQ(seventeen[0].uStep, (U(g, 26, y) - U(g, 10, y)) >> 4);
  EXPECT_EQ(seventeen[1], (SpanRun{26, 1, U(g, 26, y), seventeen[1].v, 0, 0}));

  // 20 pixels: 16, then a last run of 4 ending at endX - 1, steps over 3.
  std::vector<SpanRun> twenty = Walk(g, y, 10, 30);
  ASSERT_EQ(twenty.size(), 2u);
  EXPECT_EQ(twenty[1].x, 26);
  EXPECT_EQ(twenty[1].count, 4);
  EXPECT_EQ(twenty[1].u, U(g, 26, y));
  EXPECT_EQ(twenty[1].uStep, ToFixed((UExact(g, 29, y) - UExact(g, 26, y)) / 3));
}

TEST(WalkSpan, NegativeStepsGainOne) {
  Gradients g{};
  g.uStepX = -1;  // one texel to the left per pixel
  g.vStepX = 2;
  g.qBase = 1;
  std::vector<SpanRun> runs = Walk(g, 0, 3, 5);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].uStep, -0xFFFF);
  EXPECT_EQ(runs[0].vStep, 0x20000);
}

// Spans land at row x pitch + column of the target, whatever its width.
TEST(DrawSpans, RowsStartAtTheirPitch) {
  std::vector<uint8_t> texels(8 * 8);
  for (int i = 0; i < 64; ++i) texels[i] = static_cast<uint8_t>(i + 1);
  Gradients g{};
  g.uStepX = 1;  // u = x, v = 2: row 2 of the texture across the screen
  g.vBase = 2;
  g.qBase = 1;
  const int32_t pitch = 1001;
  std::vector<uint8_t> target(static_cast<size_t>(pitch) * 4, 0);
  const SpanRow spans[] = {{1, 3, 6}, {3, 0, 2}};
  SpanScratch scratch;
  int64_t pixels = DrawSpans({target.data(), pitch}, {SpanSourceKind::LitSurface, texels.data(), 8, 8},
                             g, spans, 2, &scratch);
  EXPECT_EQ(pixels, 5);
  for (int32_t x : {3, 4, 5}) EXPECT_EQ(target[pitch + x], 17 + x) << x;
  EXPECT_EQ(target[pitch + 2], 0);
  EXPECT_EQ(target[pitch + 6], 0);
  EXPECT_EQ(target[3 * pitch + 0], 17);
  EXPECT_EQ(target[3 * pitch + 1], 18);
  EXPECT_EQ(std::count(target.begin(), target.end(), 0), static_cast<long>(target.size()) - 5);
}

// A polygon's spans drawn together give what each gives alone, also when
// there are more of them, or more points, than the scratch takes at once.
TEST(DrawSpans, ManySpansInChunksDrawWhatOneByOneDraws) {
  std::vector<uint8_t> texels(64 * 64);
  for (int i = 0; i < 64 * 64; ++i) texels[i] = static_cast<uint8_t>(i * 7 + (i >> 6));
  Gradients g{};
  g.uBase = 3;
  g.uStepX = 0.37;
  g.uStepY = 0.11;
  g.vBase = -4;
  g.vStepX = 0.05;
  g.vStepY = 0.43;
  g.qBase = 1;
  g.qStepX = 0.0004;
  g.qStepY = 0.0003;
  const int32_t width = 1900, rows = 300;
  std::vector<SpanRow> spans;
  for (int32_t r = 0; r < rows; ++r) spans.push_back({r, (r * 37) % 50, width - (r * 13) % 40});
  const SpanSource source{SpanSourceKind::TextureLevel, texels.data(), 64, 64};
  std::vector<uint8_t> together(static_cast<size_t>(width) * rows, 0);
  std::vector<uint8_t> alone = together;
  auto scratch = std::make_unique<SpanScratch>();
  DrawSpans({together.data(), width}, source, g, spans.data(), rows, scratch.get());
  for (const SpanRow& span : spans) DrawSpans({alone.data(), width}, source, g, &span, 1, scratch.get());
  EXPECT_EQ(together, alone);
  EXPECT_GT(std::count(together.begin(), together.end(), 0), 0);
}

TEST(DrawSpanRun, LitSurfacesReadTheirEdgesAndTexturesWrap) {
  // Texel value = 10 x row + column, small enough to stay in a byte.
  std::vector<uint8_t> texels(8 * 8);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) texels[r * 8 + c] = static_cast<uint8_t>(10 * r + c);
  }
  struct Case {
    bool lit;
    double u, v;
    uint8_t texel;
  } cases[] = {
      {true, 2.5, -0.5, 2},      // row -1 reads row 0
      {true, 2.5, 8.0, 72},      // row `height` reads the last row
      {true, 2.5, 300.0, 72},    // any row beyond
      {true, -0.5, 3.0, 30},     // column -1 reads column 0
      {true, 8.2, 3.0, 37},      // column `width` reads the last column
      {false, 11.5, 3.0, 33},    // 8 wide: 11.5 wraps to column 3
      {false, -0.5, 3.0, 37},    // -0.5 reads the last column
      {false, 2.0, -1.0, 72},    // row -1 wraps to the last row
  };
  for (const Case& c : cases) {
    const SpanSource source{c.lit ? SpanSourceKind::LitSurface : SpanSourceKind::TextureLevel,
                            texels.data(), 8, 8};
    uint8_t out = 0xEE;
    DrawSpanRun(source, 1, &out, ToFixed(c.u), ToFixed(c.v), 0, 0);
    EXPECT_EQ(out, c.texel) << c.lit << " " << c.u << " " << c.v;
  }
}

TEST(DrawSpanRun, MipLevelOf64Wide) {
  std::vector<uint8_t> texels(64 * 4);
  for (int i = 0; i < 64 * 4; ++i) texels[i] = static_cast<uint8_t>(i % 64);
  const SpanSource source{SpanSourceKind::TextureLevel, texels.data(), 64, 4};
  uint8_t out[2];
  DrawSpanRun(source, 1, &out[0], ToFixed(67.5), 0, 0, 0);
  DrawSpanRun(source, 1, &out[1], ToFixed(-0.5), 0, 0, 0);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 63);
}

TEST(DrawSpanRun, LitRunsThatLeaveTheSurfaceAreClampedAtEveryPixel) {
  std::vector<uint8_t> texels(4 * 4);
  for (int i = 0; i < 16; ++i) texels[i] = static_cast<uint8_t>(i);
  const SpanSource source{SpanSourceKind::LitSurface, texels.data(), 4, 4};
  uint8_t out[8];
  // From column -2 to 5 along row 1.
  DrawSpanRun(source, 8, out, ToFixed(-2), ToFixed(1), 0x10000, 0);
  const uint8_t expected[8] = {4, 4, 4, 5, 6, 7, 7, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// A lit surface of a finer frame may hold more than 65536 texels: offsets
// past 16 bits, and rows and columns clamped to its far edges, in runs of
// every length.
TEST(DrawSpanRun, LitSurfacesLargerThan65536Texels) {
  const int32_t width = 700, height = 300;
  std::vector<uint8_t> texels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i % 251);
  const SpanSource source{SpanSourceKind::LitSurface, texels.data(), width, height};
  for (int32_t count = 1; count <= 16; ++count) {
    uint8_t out[16] = {};
    // Along row 250 from column 690, two columns a pixel: past the last column.
    DrawSpanRun(source, count, out, ToFixed(690.5), ToFixed(250.5), 0x20000, 0);
    for (int32_t i = 0; i < count; ++i) {
      int32_t column = std::min(690 + 2 * i, width - 1);
      EXPECT_EQ(out[i], texels[static_cast<size_t>(250 * width + column)]) << count << " " << i;
    }
  }
  uint8_t below = 0;
  DrawSpanRun(source, 1, &below, ToFixed(3.5), ToFixed(400.0), 0, 0);
  EXPECT_EQ(below, texels[static_cast<size_t>((height - 1) * width + 3)]);
}

// Every vector width the processor has evaluates the points and the last
// runs' steps to the bit as one point at a time does, in the evaluation
// order, for gradients near the edges of their range too.
TEST(SpanPoints, EveryWidthGivesTheBitsOfOnePointAtATime) {
  // Every value with a long fraction, so that another order of the sums
  // would round differently; and q passing close to 0: large U and V.
  const Gradients awkward = {3.3333333, 0.1234567, 0.7777777, -41.9, 2.0000001, 1.1111111,
                             1.0000003, 0.00071, 0.00023};
  Gradients steep = awkward;
  steep.qStepX = -0.0031;
  steep.uBase = -1e6;
  for (const Gradients& g : {awkward, steep}) {
    constexpr int32_t Count = 37;
    int32_t xs[PaddedCount(Count)] = {}, ys[PaddedCount(Count)] = {};
    for (int32_t k = 0; k < Count; ++k) {
      xs[k] = (k * 211) % 7680;
      ys[k] = (k * 37) % 4320;
    }
    for (PointWidth width : {PointWidth::Baseline, PointWidth::Avx2, PointWidth::Avx512}) {
      double u[PaddedCount(Count)], v[PaddedCount(Count)];
      int32_t fu[PaddedCount(Count)], fv[PaddedCount(Count)];
      if (!EvaluateSpanPointsIn(width, g, xs, ys, Count, {u, v, fu, fv})) continue;
      for (int32_t k = 0; k < Count; ++k) {
        double eu, ev;
        EvaluateTexturePoint(g, xs[k], ys[k], &eu, &ev);
        EXPECT_EQ(std::memcmp(&u[k], &eu, sizeof eu), 0) << PointWidthName(width) << " " << k;
        EXPECT_EQ(std::memcmp(&v[k], &ev, sizeof ev), 0) << PointWidthName(width) << " " << k;
        EXPECT_EQ(fu[k], ToFixed(eu)) << PointWidthName(width) << " " << k;
        EXPECT_EQ(fv[k], ToFixed(ev)) << PointWidthName(width) << " " << k;
      }
      // The last runs between neighbouring points, over 1 to 15 pixels.
      double divisors[PaddedCount(Count)];
      int32_t us[PaddedCount(Count)], vs[PaddedCount(Count)];
      for (int32_t k = 0; k < PaddedCount(Count); ++k) divisors[k] = 1 + k % 15;
      double u1[PaddedCount(Count)], v1[PaddedCount(Count)];
      for (int32_t k = 0; k < PaddedCount(Count); ++k) {
        u1[k] = u[(k + 1) % Count];
        v1[k] = v[(k + 1) % Count];
      }
      ASSERT_TRUE(ComputeLastRunStepsIn(width, {u, u1, v, v1, divisors, us, vs}, Count));
      for (int32_t k = 0; k < Count; ++k) {
        int32_t eu = ToFixed((u1[k] - u[k]) / divisors[k]);
        int32_t ev = ToFixed((v1[k] - v[k]) / divisors[k]);
        EXPECT_EQ(us[k], eu < 0 ? eu + 1 : eu) << PointWidthName(width) << " " << k;
        EXPECT_EQ(vs[k], ev < 0 ? ev + 1 : ev) << PointWidthName(width) << " " << k;
      }
      // Short spans from each point to 0 .. 15 pixels further along its row.
      int32_t lastXs[PaddedCount(Count)], fu0[PaddedCount(Count)], fv0[PaddedCount(Count)];
      for (int32_t k = 0; k < PaddedCount(Count); ++k) lastXs[k] = xs[k] + k % 16;
      for (int32_t k = 0; k < PaddedCount(Count); ++k) divisors[k] = k % 16 == 0 ? 1 : k % 16;
      ASSERT_TRUE(EvaluateShortSpansIn(width, g, {xs, lastXs, ys, divisors, fu0, fv0, us, vs}, Count));
      for (int32_t k = 0; k < Count; ++k) {
        double eu1, ev1;
        EvaluateTexturePoint(g, lastXs[k], ys[k], &eu1, &ev1);
        int32_t eu = ToFixed((eu1 - u[k]) / divisors[k]);
        int32_t ev = ToFixed((ev1 - v[k]) / divisors[k]);
        EXPECT_EQ(fu0[k], fu[k]) << PointWidthName(width) << " " << k;
        EXPECT_EQ(fv0[k], fv[k]) << PointWidthName(width) << " " << k;
        EXPECT_EQ(us[k], eu < 0 ? eu + 1 : eu) << PointWidthName(width) << " " << k;
        EXPECT_EQ(vs[k], ev < 0 ? ev + 1 : ev) << PointWidthName(width) << " " << k;
      }
    }
  }
}
