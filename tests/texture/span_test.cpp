#include "texture/span.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(SetScreenBuffer, SameWidthOnlyMovesThePointer) {
  uint8_t a[8], b[8];
  SetScreenBuffer(a, 320);
  EXPECT_EQ(ScreenBuffer(), a);
  EXPECT_EQ(ScreenRowTableAt(199), 199 * 320);
  EXPECT_EQ(ScreenRowTableAt(767), 767 * 320);
  SetScreenBuffer(b, 320);
  EXPECT_EQ(ScreenBuffer(), b);
  EXPECT_EQ(ScreenRowTableAt(3), 960);
  SetScreenBuffer(a, 100);
  EXPECT_EQ(ScreenRowTableAt(3), 300);
}

TEST(SetTextureView, RowTableWithGuardRowsRebuiltOnlyWhenTheSizeChanges) {
  std::vector<uint8_t> texels(64 * 32);
  SetSurfaceFromCache(false);  // a texture's own level reads through the table
  SetTextureView({texels.data(), 64, 32});
  for (int r = 0; r < 32; ++r) EXPECT_EQ(TextureRowTableAt(r), r * 64);
  EXPECT_EQ(TextureRowTableAt(-1), 0);
  EXPECT_EQ(TextureRowTableAt(32), 31 * 64);
  SetTextureView({texels.data(), 64, 32});  // no rebuild: the guard row stays
  EXPECT_EQ(TextureRowTableAt(32), 31 * 64);
  SetTextureView({texels.data(), 64, 16});
  EXPECT_EQ(TextureRowTableAt(16), 15 * 64);
  EXPECT_EQ(TextureRowTableAt(15), 15 * 64);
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
    SetSurfaceFromCache(c.lit);  // as GetSurface sets it, before the view
    SetTextureView({texels.data(), 8, 8});
    uint8_t out = 0xEE;
    DrawSpanRun(1, &out, ToFixed(c.u), ToFixed(c.v), 0, 0);
    EXPECT_EQ(out, c.texel) << c.lit << " " << c.u << " " << c.v;
  }
}

TEST(DrawSpanRun, MipLevelOf64Wide) {
  std::vector<uint8_t> texels(64 * 4);
  for (int i = 0; i < 64 * 4; ++i) texels[i] = static_cast<uint8_t>(i % 64);
  SetSurfaceFromCache(false);
  SetTextureView({texels.data(), 64, 4});
  uint8_t out[2];
  DrawSpanRun(1, &out[0], ToFixed(67.5), 0, 0, 0);
  DrawSpanRun(1, &out[1], ToFixed(-0.5), 0, 0, 0);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 63);
}

TEST(DrawSpanRun, LitRunsThatLeaveTheSurfaceAreClampedAtEveryPixel) {
  std::vector<uint8_t> texels(4 * 4);
  for (int i = 0; i < 16; ++i) texels[i] = static_cast<uint8_t>(i);
  SetSurfaceFromCache(true);
  SetTextureView({texels.data(), 4, 4});
  uint8_t out[8];
  // From column -2 to 5 along row 1.
  DrawSpanRun(8, out, ToFixed(-2), ToFixed(1), 0x10000, 0);
  const uint8_t expected[8] = {4, 4, 4, 5, 6, 7, 7, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}
