// Texture names by the format's conventions: sky, liquids and sequences.
#include "map/texture_kinds.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/room_fixture.h"

namespace {
// A texture lump of 8 x 8 textures with these names, in this order.
std::vector<uint8_t> NamedTextures(const std::vector<const char*>& names) {
  std::vector<uint8_t> lump(4 + 4 * names.size());
  int32_t count = static_cast<int32_t>(names.size());
  std::memcpy(lump.data(), &count, 4);
  for (size_t i = 0; i < names.size(); ++i) {
    int32_t offset = static_cast<int32_t>(lump.size());
    std::memcpy(lump.data() + 4 + 4 * i, &offset, 4);
    std::vector<uint8_t> one = SingleTextureLump(names[i], 8, 8);
    lump.insert(lump.end(), one.begin() + 8, one.end());
  }
  return lump;
}
}  // namespace

TEST(TextureKinds, NamesTellSkyLiquidsAndOrdinaryTextures) {
  const struct {
    const char* name;
    TextureKind kind;
  } cases[] = {
      {"sky", TextureKind::Sky},           {"SKY4", TextureKind::Sky},       {"skylight", TextureKind::Sky},
      {"*water1", TextureKind::Water},     {"*WATER", TextureKind::Water},   {"*slime0", TextureKind::Slime},
      {"*lava1", TextureKind::Lava},       {"*teleport", TextureKind::OtherLiquid},
      {"*", TextureKind::OtherLiquid},     {"water", TextureKind::Ordinary}, {"sk", TextureKind::Ordinary},
      {"+0panel", TextureKind::Ordinary},  {"", TextureKind::Ordinary},      {"bricksky", TextureKind::Ordinary},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyTextureName(c.name), c.kind) << c.name;
}

TEST(TextureKinds, SequencesRunFromTheirFirstFrameToTheFirstGap) {
  MapData map = RoomFixture();
  map.textureData = NamedTextures({"+1lamp", "brick", "+0lamp", "+aLamp", "+2lamp", "+4lamp", "+Blamp", "+0fan",
                                   "+1fan", "+0lamp", "+x", "+ajet"});
  map.textureDataSize = static_cast<int32_t>(map.textureData.size());
  std::vector<TextureSequence> found = FindTextureSequences(map);
  ASSERT_EQ(found.size(), 4u);
  // "+4lamp" follows a gap and belongs to none; the second "+0lamp" is a
  // duplicate; the alternate's letter is read in either case.
  EXPECT_EQ(found[0].name, "lamp");
  EXPECT_EQ(found[0].frames, (std::vector<int32_t>{2, 0, 4}));
  EXPECT_EQ(found[0].alternates, (std::vector<int32_t>{}));
  EXPECT_EQ(found[1].name, "Lamp");
  EXPECT_EQ(found[1].alternates, (std::vector<int32_t>{3}));
  EXPECT_EQ(found[2].name, "fan");
  EXPECT_EQ(found[2].frames, (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(found[3].name, "jet");
  EXPECT_EQ(found[3].frames, (std::vector<int32_t>{}));
  EXPECT_EQ(found[3].alternates, (std::vector<int32_t>{11}));
  EXPECT_EQ(TextureNameAt(map, 6), std::optional<std::string>("+Blamp"));
  EXPECT_EQ(TextureNameAt(map, 12), std::nullopt);
  EXPECT_EQ(TextureNameAt(map, -1), std::nullopt);
}
