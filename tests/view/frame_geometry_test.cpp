#include "view/frame_geometry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Bit for bit: the doubles and floats compared by their patterns.
template <typename T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

// Scale 1 is the classic frame to the bit: every constant of the 320 x 200
// renderer follows from it unchanged.
TEST(FrameGeometry, ScaleOneIsTheClassicFrameToTheBit) {
  const FrameGeometry g = ScaledFrame(1);
  EXPECT_EQ(g.width, 320);
  EXPECT_EQ(g.height, 200);
  EXPECT_TRUE(SameBits(g.viewScaleX, 160.0f));
  EXPECT_TRUE(SameBits(g.viewScaleY, 133.0f));
  EXPECT_TRUE(SameBits(g.centreX, 159.5));
  EXPECT_TRUE(SameBits(g.centreY, 99.5));
  EXPECT_EQ(g.screenMinX, -0x8000);
  EXPECT_EQ(g.screenMinY, -0x8000);
  EXPECT_EQ(g.screenMaxX, 0x13F8000);
  EXPECT_EQ(g.screenMaxY, 0xC78000);
  EXPECT_TRUE(SameBits(g.invHalfWidth, 0.00625));
  EXPECT_TRUE(SameBits(g.invHalfHeight, 0.01));
  EXPECT_TRUE(SameBits(g.frustumSlope, 1.0f));
  EXPECT_TRUE(SameBits(g.mipFactor, 1.0));
  EXPECT_EQ(g.maxSurfaceExtent, 256);
  EXPECT_EQ(g.aspectWidth * 3, g.aspectHeight * 4);
}

TEST(FrameGeometry, ScalesMultiplyEverything) {
  for (int32_t n : {2, 3, 6, 12}) {
    const FrameGeometry g = ScaledFrame(n);
    EXPECT_EQ(g.width, 320 * n);
    EXPECT_EQ(g.height, 200 * n);
    EXPECT_EQ(g.viewScaleX, 160.0f * n);
    EXPECT_EQ(g.viewScaleY, 133.0f * n);
    EXPECT_EQ(g.centreX, 160.0 * n - 0.5);
    EXPECT_EQ(g.centreY, 100.0 * n - 0.5);
    EXPECT_EQ(g.screenMaxX, static_cast<int32_t>((320 * n - 0.5) * 65536));
    EXPECT_EQ(g.screenMaxY, static_cast<int32_t>((200 * n - 0.5) * 65536));
    EXPECT_EQ(g.invHalfWidth, 2.0 / (320 * n));
    EXPECT_EQ(g.frustumSlope, 1.0f) << n;  // the classic pyramid at every scale
    EXPECT_EQ(g.mipFactor, n);
    EXPECT_EQ(g.maxSurfaceExtent, 256 * n);
    EXPECT_EQ(g.aspectWidth * 3, g.aspectHeight * 4);
  }
}

// Square pixels: both scales 133 H / 200 in double, rounded once; the
// centre of an odd width lies on a pixel; the sides open with the width.
TEST(FrameGeometry, SizesHaveSquarePixelsAndTheClassicVerticalView) {
  const FrameGeometry wide = SizedFrame(1920, 1080);
  EXPECT_TRUE(SameBits(wide.viewScaleX, static_cast<float>(133.0 * 1080 / 200.0)));
  EXPECT_EQ(wide.viewScaleY, wide.viewScaleX);
  EXPECT_EQ(wide.centreX, 959.5);
  EXPECT_EQ(wide.centreY, 539.5);
  EXPECT_TRUE(SameBits(wide.frustumSlope, static_cast<float>(960.0 / static_cast<double>(wide.viewScaleX))));
  EXPECT_TRUE(SameBits(wide.mipFactor, static_cast<double>(wide.viewScaleX) / 160));
  EXPECT_EQ(wide.maxSurfaceExtent, 256 * 5);  // m = 4.49
  EXPECT_EQ(wide.aspectWidth, 1920);
  EXPECT_EQ(wide.aspectHeight, 1080);

  const FrameGeometry odd = SizedFrame(1001, 563);
  EXPECT_EQ(odd.centreX, 500.0);  // (1001 - 1) / 2
  EXPECT_EQ(odd.centreY, 281.0);
  EXPECT_EQ(odd.screenMaxX, 1001 * 65536 - 0x8000);
  EXPECT_TRUE(SameBits(odd.invHalfWidth, 2.0 / 1001));

  // No narrower than the classic pyramid: a frame up to 266 x 200 in
  // proportion culls as the classic frame does.
  EXPECT_EQ(SizedFrame(64, 400).frustumSlope, 1.0f);
  EXPECT_EQ(SizedFrame(266, 200).frustumSlope, 1.0f);
  EXPECT_GT(SizedFrame(267, 200).frustumSlope, 1.0f);
}
