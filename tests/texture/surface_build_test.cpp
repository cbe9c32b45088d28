/*
 * Checks how a face's texture extents, the wrapped texture columns and the light rows of a built
 * surface come out, using inputs that make each output byte readable. One colour map passes the
 * texel through and the other returns the light row, while the test texture stores its column
 * number in each texel. The map and the colour map are global state behind Map() and ColourMap(),
 * so a test loads what it needs before it calls the builder.
 */
#include "texture/surface_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "texture/colour_map.h"

namespace {
// Colour map whose every row shows each colour unchanged.
void IdentityColourMap() {
  // Row r takes bytes r * 256 to r * 256 + 255, so a built texel equals its texture texel whatever
  // light falls on it.
  std::vector<uint8_t> bytes(ColourMapBytes);
  for (int r = 0; r < ColourMapRows; ++r) {
    for (int j = 0; j < 256; ++j) bytes[r * 256 + j] = static_cast<uint8_t>(j);
  }
  LoadColourMap(bytes.data());
}

// Colour map whose row r shows every colour as index r: reveals the light row.
void RowColourMap() {
  std::vector<uint8_t> bytes(ColourMapBytes);
  // With the colour ignored, a built byte of 63 can only mean that light row 63 was chosen.
  for (int r = 0; r < ColourMapRows; ++r) std::memset(&bytes[r * 256], r, 256);
  LoadColourMap(bytes.data());
}

// A texture whose texel is its column (rows identical).
struct ColumnTexture {
  std::vector<uint8_t> texels;
  TextureView view;
  // The view points into this object's own vector. A copy of the struct would still point at the
  // first object's texels, so keep it as a local and pass only the view.
  ColumnTexture(int width, int height) : texels(static_cast<size_t>(width * height)) {
    for (int i = 0; i < width * height; ++i) texels[i] = static_cast<uint8_t>(i % width);
    view = {texels.data(), width, height};
  }
};

// Loads the room fixture with face 0's u axis and offset changed.
FaceExtents RoomFaceExtents(float sScale, float sOffset) {
  MapData map = RoomFixture();
  // Only the y component changes, because u runs along y on this face. The map is then written and
  // loaded again, so the extents come from loaded data and not from the edited structure.
  map.surfaceInfos[0].sAxis[1] = sScale;
  map.surfaceInfos[0].sOffset = sOffset;
  EXPECT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  return FaceExtentsOf(Map(), 0);
}
}  // namespace

TEST(ComputeFaceExtents, RoundsToTheNearestIntegerBeforeTheGrid) {
  // Face 0 spans y 0..256; u = y * scale + offset.
  struct Case {
    float scale, offset;
    int32_t uMin, uMax;
  } cases[] = {
      {24.5f / 256, 15.7f, 16, 48},  // 15.7 .. 40.2
      {1, -0.5f, 0, 256},            // -0.5 rounds to 0 (to even)
      {1, -0.6f, -16, 256},          // -0.6 rounds to -1
      {32.0f / 256, 0, 0, 32},       // a high end of exactly 32 stays 32
  };
  // For the first case 15.7 rounds to 16 and stays on the grid, and 40.2 rounds to 40 and goes up
  // to 48. Taking the grid first would put 15.7 down to 0.
  for (const Case& c : cases) {
    FaceExtents e = RoomFaceExtents(c.scale, c.offset);
    EXPECT_EQ(e.uMin, c.uMin) << c.offset;
    EXPECT_EQ(e.uMax, c.uMax) << c.offset;
  }
  FaceExtents e = RoomFaceExtents(24.5f / 256, 15.7f);
  EXPECT_EQ(e.uMax - e.uMin, 32);                    // two blocks at level 0
  EXPECT_EQ(((e.uMax - e.uMin) >> 4) + 1, 3);        // three samples per row
  EXPECT_EQ(e.vMin, -256);
  EXPECT_EQ(e.vMax, 0);
}

TEST(BuildSurface, SurfaceStartsAtTheWrappedTextureColumn) {
  IdentityColourMap();
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
  struct Case {
    int mip, width, column0;
  } cases[] = {{0, 64, 16}, {1, 32, 8}};
  // The extents stay in level 0 texels at both levels and only the surface shrinks. Column -48
  // wraps to -48 + 64 = 16; at level 1 it is -24, and -24 + 32 = 8.
  for (const Case& c : cases) {
    ColumnTexture texture(c.width, c.width);
    std::vector<uint8_t> texels(static_cast<size_t>(32 >> c.mip) * (16 >> c.mip));
    TextureView surface{texels.data(), 32 >> c.mip, 16 >> c.mip};
    BuildSurface(Map(), ColourMap(), surface, texture.view, 0, c.mip, {-48, 0, -16, 16});
    EXPECT_EQ(texels[0], c.column0) << c.mip;
    EXPECT_EQ(texels[1], c.column0 + 1) << c.mip;
  }
}

TEST(BuildSurface, BlocksWrapAcrossTheTextureEdge) {
  IdentityColourMap();
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
  ColumnTexture texture(64, 64);
  std::vector<uint8_t> texels(16 * 16);
  TextureView surface{texels.data(), 16, 16};
  BuildSurface(Map(), ColourMap(), surface, texture.view, 0, 0, {60, 0, 76, 16});
  for (int row = 0; row < 16; ++row) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(texels[row * 16 + x], (60 + x) % 64) << row << " " << x;
  }
}

TEST(BuildSurface, TexturesNarrowerThanABlockTile) {
  IdentityColourMap();
  ASSERT_EQ(LoadBytesCapturing(RoomFixtureBytes(), nullptr), 0);
  ColumnTexture texture(8, 8);
  std::vector<uint8_t> texels(48 * 32);
  TextureView surface{texels.data(), 48, 32};
  // -27 & ~15 is -32, the next multiple of 16 below, so the surface is three blocks wide and
  // starts left of zero.
  BuildSurface(Map(), ColourMap(), surface, texture.view, 0, 0, {-27 & ~15, -16, (-27 & ~15) + 48, 16});
  for (int row = 0; row < 32; ++row) {
    for (int x = 0; x < 48; ++x) {
      // The remainder of a negative number is negative in C++, hence the added 8: for x = 1, -31 %
      // 8 is -7, which becomes column 1.
      ASSERT_EQ(texels[row * 48 + x], ((-32 + x) % 8 + 8) % 8) << row << " " << x;
    }
  }
}

TEST(BuildSurface, LightRowsFromTheSamples) {
  RowColourMap();
  MapData map = RoomFixture();
  map.faces[1].lightOffset = -1;
  std::fill(map.lightData.begin(), map.lightData.end(), 255);
  ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
  ColumnTexture texture(64, 64);
  std::vector<uint8_t> texels(32 * 32);
  TextureView surface{texels.data(), 32, 32};
  BuildSurface(Map(), ColourMap(), surface, texture.view, 1, 0, {0, 0, 32, 32});  // no samples: row 63
  for (uint8_t t : texels) ASSERT_EQ(t, 63);
  // The buffer still holds 63 from the build before, so a texel that was skipped would fail here.
  BuildSurface(Map(), ColourMap(), surface, texture.view, 0, 0, {0, 0, 32, 32});  // all 255: row 0
  for (uint8_t t : texels) ASSERT_EQ(t, 0);
}

TEST(BuildSurfaceBlock, LightIsInterpolatedDownTheBlock) {
  RowColourMap();
  ColumnTexture texture(16, 16);
  const uint8_t samples[4] = {255, 255, 0, 0};  // top bright, bottom dark
  for (int mip : {0, 2}) {
    // 4 - mip is the base 2 logarithm of the block size: 4 for 16 texels, 2 for 4.
    SurfaceBuildValues values{samples, 16 >> mip, 16 >> mip, 2, 4 - mip, ColourMap()};
    std::vector<uint8_t> block(static_cast<size_t>(values.blockSize * values.blockSize));
    BuildSurfaceBlock(block.data(), texture.view, 0, 0, values);
    for (int r = 0; r < values.blockSize; ++r) {
      // Row r of a level stands for row r << mip of level 0. At level 2, row 1 gives 255 * 4 / 64
      // = 15, the same light as row 4 at level 0.
      int expected = (r * 255 * (1 << mip)) / 64;  // floor(r x 255 / n) over 64 rows
      EXPECT_EQ(block[r * values.blockSize], expected) << mip << " " << r;
      EXPECT_EQ(block[r * values.blockSize + values.blockSize - 1], expected) << mip << " " << r;
    }
  }
  // Level 0, row 15: floor(15 x 255 / 64) = 59.
  SurfaceBuildValues values{samples, 16, 16, 2, 4, ColourMap()};
  std::vector<uint8_t> block(256);
  BuildSurfaceBlock(block.data(), texture.view, 0, 0, values);
  EXPECT_EQ(block[15 * 16], 59);
  EXPECT_EQ(block[1 * 16], 3);
  EXPECT_EQ(block[2 * 16], 7);
}
