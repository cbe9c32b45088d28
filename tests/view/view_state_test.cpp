/*
 * Pins down the camera view's numbers: its axes, scaled matrix and screen limits, and the point
 * and direction transforms that use them. Each test builds a view from a position and angles, then
 * compares results with hand-worked values or with another route to the same answer. Exact
 * comparison is the norm; only the quarter-turn axes get a tolerance.
 */
#include "view/view_state.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {
const float start[3] = {500, 240, 100};

// The tolerance is relative, so an expected 3.27e-7 allows about 1.6e-9 and a plain zero there
// fails. The 1e-12 floor keeps an expected 0 from demanding an exact match.
void ExpectAxis(const double axis[3], double x, double y, double z, const char* what) {
  // Three significant digits, small terms included.
  auto near = [](double expected) { return std::max(std::abs(expected) * 5e-3, 1e-12); };
  EXPECT_NEAR(axis[0], x, near(x)) << what;
  EXPECT_NEAR(axis[1], y, near(y)) << what;
  EXPECT_NEAR(axis[2], z, near(z)) << what;
}
}  // namespace

TEST(SetupView, AllAnglesZeroGiveTheIdentityBasisAndScaledRows) {
  const ViewState v = ClassicView(start);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(v.axes[r][c], r == c ? 1.0 : 0.0);
  }
  EXPECT_EQ(v.matrix[0][0], 160.0);
  EXPECT_EQ(v.matrix[1][1], 1.0);
  EXPECT_EQ(v.matrix[2][2], 133.0);
  // Limits are 16.16 fixed point, half a pixel outside the outer pixel centres: 0x13F8000 is
  // 319.5, 0xC78000 is 199.5 and -0x8000 is -0.5.
  EXPECT_EQ(v.screenMaxX, 0x13F8000);
  EXPECT_EQ(v.screenMaxY, 0xC78000);
  EXPECT_EQ(v.screenMinX, -0x8000);
  EXPECT_EQ(v.invHalfWidth, 1.0 / 160);
  EXPECT_EQ(v.invHalfHeight, 1.0 / 100);
  float out[3];
  const float point[3] = {501, 250, 102};
  TransformPoint(v, out, point);
  // The offset from the camera is (1, 10, 2). The output order is right, up, forward: 1 * 160, 2 *
  // 133, then the unscaled depth 10.
  EXPECT_EQ(out[0], 160.0f);
  EXPECT_EQ(out[1], 266.0f);
  EXPECT_EQ(out[2], 10.0f);
  TransformPoint(v, out, start);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
}

TEST(SetupView, QuarterTurnsCarryTheSmallTermsOfTheAngleConstant) {
  struct Case {
    CameraAngles angles;
    double right[3], forward[3], up[3];
  } cases[] = {
      {{0, 0, 16384}, {3.27e-7, -1, 0}, {1, 3.27e-7, 0}, {0, 0, 1}},
      {{16384, 0, 0}, {1, 0, 0}, {0, 3.27e-7, -1}, {0, 1, 3.27e-7}},
      {{0, 16384, 0}, {3.27e-7, 0, 1}, {0, 1, 0}, {-1, 0, 3.27e-7}},
  };
  for (const Case& c : cases) {
    const ViewState v = ClassicView(start, c.angles);
    ExpectAxis(v.axes[0], c.right[0], c.right[1], c.right[2], "right");
    ExpectAxis(v.axes[1], c.forward[0], c.forward[1], c.forward[2], "forward");
    ExpectAxis(v.axes[2], c.up[0], c.up[1], c.up[2], "up");
  }
}

TEST(SetupView, AnglesUseTheSixDecimalConstant) {
  EXPECT_EQ(AngleToRadians(16384), 16384 * 3.141592 * (1.0 / 32768));
  EXPECT_DOUBLE_EQ(AngleToRadians(32768), 3.141592);
  EXPECT_LT(AngleToRadians(65535), 6.283184);
  // Angles are 16-bit, so one step past 65535 wraps to 0, a full turn.
  EXPECT_EQ(static_cast<uint16_t>(65535 + 1), 0);
}

TEST(RotateToWorld, InPlaceEqualsTheTwoArgumentFormAndForwardIsTheForwardAxis) {
  const ViewState turned = ClassicView(start, {1234, 40000, 777});
  const float in[3] = {0.5f, -3.25f, 7.0f};
  float out[3];
  RotateToWorld(turned, out, in);
  float v[3] = {in[0], in[1], in[2]};
  // Input and output share storage here, so no component may be overwritten before its last read.
  RotateToWorld(turned, v);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], out[k]);
  const float forward[3] = {0, 1, 0};
  RotateToWorld(turned, out, forward);
  // The axes are doubles; narrowing them to float first makes exact equality possible.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], static_cast<float>(turned.axes[1][k]));
  RotateToWorld(ClassicView(start), out, in);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], in[k]);
}

TEST(RotateToView, IgnoresTheCameraPosition) {
  const float direction[3] = {3, -4, 5};
  float a[3], b[3];
  const float elsewhere[3] = {-9000, 12, 77};
  RotateToView(ClassicView(start, {100, 200, 300}), a, direction);
  const ViewState there = ClassicView(elsewhere, {100, 200, 300});
  RotateToView(there, b, direction);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(a[k], b[k]);
  float same[3] = {3, -4, 5};
  RotateToView(there, same, same);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(same[k], b[k]);
}

TEST(DistanceSquaredToViewer, SumsTheSquaredF32Differences) {
  const float point[3] = {503, 244, 100};
  EXPECT_EQ(DistanceSquaredToViewer(ClassicView(start), point), 25.0);
}
