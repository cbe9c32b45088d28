#include "texture/surface_cache.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "map/map_writer.h"
#include "tests/support/test_support.h"

namespace {
class Cache : public testing::Test {
 protected:
  void SetUp() override {
    MapData map = RoomFixture();
    // Face 2 (the wall y = 0, u along x 0..256): u from 8 to 264 spans 272
    // texels at level 0; v shrunk to 8 texels spans 16.
    map.surfaceInfos[2].sOffset = 8;
    map.surfaceInfos[2].tAxis[2] = -1.0f / 32;
    ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0);
    ResetSurfaceCache(&cache, Map().faceCount);
  }

  TextureView Get(int32_t face, int32_t mip, float* u = nullptr, float* v = nullptr) {
    FaceSurface surface = GetSurface(&cache, Map(), colourMap.data(), face, 0, mip);
    lit = surface.lit;
    if (u) *u = surface.uOrigin;
    if (v) *v = surface.vOrigin;
    return surface.view;
  }
  int32_t Allocate(int32_t texels) { return AllocateSurface(&cache, texels); }
  void Evict() { EvictOldestSurface(&cache); }

  SurfaceCache cache;
  std::vector<uint8_t> colourMap = std::vector<uint8_t>(16384, 3);
  bool lit = false;  // the last Get's
};
}  // namespace

TEST_F(Cache, SecondRequestIsAHit) {
  float u, v;
  TextureView first = Get(0, 0, &u, &v);
  EXPECT_TRUE(lit);
  EXPECT_EQ(first.width, 256);
  EXPECT_EQ(first.height, 256);  // exactly 256 is built
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, -256);
  uint64_t built = cache.counters.misses;
  uint64_t hits = cache.counters.hits;
  float u2, v2;
  TextureView second = Get(0, 0, &u2, &v2);
  EXPECT_EQ(second.texels, first.texels);
  EXPECT_EQ(second.width, first.width);
  EXPECT_EQ(second.height, first.height);
  EXPECT_EQ(u2, u);
  EXPECT_EQ(v2, v);
  EXPECT_EQ(cache.counters.misses, built);
  EXPECT_EQ(cache.counters.hits, hits + 1);
  EXPECT_EQ(cache.bytesInUse, 256 * 256 + 12);
}

TEST_F(Cache, AnotherLevelGetsANewEntryAndTheOldStaysCharged) {
  Get(1, 0);
  int32_t first = cache.faceSlots[1];
  TextureView coarse = Get(1, 3);
  int32_t second = cache.faceSlots[1];
  EXPECT_NE(first, second);
  EXPECT_EQ(coarse.width, 32);
  EXPECT_EQ(cache.entries[first].inUse, 0);
  EXPECT_EQ(cache.entries[second].inUse, 1);
  EXPECT_EQ(cache.bytesInUse, (256 * 256 + 12) + (32 * 32 + 12));
  Evict();  // the level-0 entry
  EXPECT_EQ(cache.faceSlots[1], second);
  EXPECT_EQ(cache.bytesInUse, 32 * 32 + 12);
}

TEST_F(Cache, OverLargeSurfaceFallsBackToTheTexture) {
  float u, v;
  TextureView view = Get(2, 0, &u, &v);
  EXPECT_FALSE(lit);
  EXPECT_EQ(view.width, 64);  // the texture's own level 0
  EXPECT_EQ(view.height, 64);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(cache.faceSlots[2], -1);
  EXPECT_EQ(cache.bytesInUse, 0);
  view = Get(2, 1);  // 136 x 8 at level 1 fits
  EXPECT_TRUE(lit);
  EXPECT_EQ(view.width, 136);
  EXPECT_EQ(view.height, 8);
}

TEST_F(Cache, RingHoldsOneEntryLessThanItHas) {
  const int32_t live = CacheEntryCount - 1;
  for (int i = 0; i < live; ++i) Allocate(1);
  EXPECT_EQ(cache.tail, 0);
  EXPECT_EQ(cache.bytesInUse, live * 13);
  Allocate(1);  // evicts the oldest though the budget has room
  EXPECT_EQ(cache.tail, 1);
  EXPECT_EQ(cache.head, 0);
  EXPECT_EQ(cache.bytesInUse, live * 13);
}

TEST_F(Cache, ByteBudgetEvictsUntilTheChargeFits) {
  // Fill to 100 bytes below the budget: blocks of 65536 + 12 and one filler.
  const int32_t blocks = (CacheByteBudget - 100) / (65536 + 12);
  for (int i = 0; i < blocks; ++i) Allocate(65536);
  int32_t filler = static_cast<int32_t>(CacheByteBudget - 100 - cache.bytesInUse - SurfaceHeaderCharge);
  ASSERT_GT(filler, 0);
  Allocate(filler);
  ASSERT_EQ(cache.bytesInUse, CacheByteBudget - 100);
  Allocate(64 * 64);  // needs 4108: evicts the oldest block
  EXPECT_EQ(cache.tail, 1);
  EXPECT_EQ(cache.bytesInUse, CacheByteBudget - 100 - (65536 + 12) + (64 * 64 + 12));
  // A charge that reaches the budget exactly fits without eviction.
  int32_t room = static_cast<int32_t>(CacheByteBudget - cache.bytesInUse - SurfaceHeaderCharge);
  Allocate(room);
  EXPECT_EQ(cache.bytesInUse, CacheByteBudget);
  EXPECT_EQ(cache.tail, 1);
  EXPECT_EQ(cache.counters.peakBytesInUse, CacheByteBudget);
}

// Blocks of changing sizes go round the arena many times; every live block
// stays inside it and keeps its texels while later blocks are written.
TEST_F(Cache, LiveBlocksNeverOverlapAsTheArenaWraps) {
  uint32_t random = 12345;
  auto next = [&random] {
    random = random * 1103515245u + 12345u;
    return random >> 8;
  };
  auto fill = [](int32_t entry) { return static_cast<uint8_t>(entry * 7 + 1); };
  for (int i = 0; i < 6000; ++i) {
    // Mostly small blocks (many entries live), now and then a large one.
    int32_t texels = next() % 8 == 0 ? 1 + static_cast<int32_t>(next() % 65536)
                                     : 1 + static_cast<int32_t>(next() % 2048);
    int32_t e = Allocate(texels);
    SurfaceBlock* block = cache.entries[e].block;
    ASSERT_GE(reinterpret_cast<uint8_t*>(block), cache.arena.data());
    ASSERT_LE(reinterpret_cast<uint8_t*>(block) + SurfaceBlockBytes(texels),
              cache.arena.data() + cache.arena.size());
    std::fill(block->Texels(), block->Texels() + texels, fill(e));
    ASSERT_LE(cache.bytesInUse, CacheByteBudget);
    if (i % 500 != 499) continue;
    for (int32_t k = cache.tail; k != cache.head; k = (k + 1) & (CacheEntryCount - 1)) {
      SurfaceBlock* live = cache.entries[k].block;
      int32_t n = live->header.width * live->header.height;
      for (int32_t t = 0; t < n; t += 97) ASSERT_EQ(live->Texels()[t], fill(k)) << "entry " << k;
    }
  }
  EXPECT_GT(cache.counters.evictions, 1000u);
}

// The loader checks the light of the surfaces the classic frame can build; a
// face too wide for it at every level is lit only by finer frames, and only
// when its samples lie inside the light data.
TEST(FinerCache, ASurfaceOnlyAFinerFrameLightsNeedsItsSamplesInTheLightData) {
  std::vector<uint8_t> colourMap(16384, 3);
  for (int32_t lightOffset : {722, 2066}) {
    MapData map = RoomFixture();
    map.surfaceInfos[2].sAxis[0] = 8.0625f;     // u 0 .. 2064: 258 texels at level 3
    map.surfaceInfos[2].tAxis[2] = -1.0f / 16;  // v -16 .. 0
    map.faces[2].lightOffset = lightOffset;     // 130 x 2 samples from here; 2166 bytes in all
    ASSERT_EQ(LoadBytesCapturing(SerializeMap(map), nullptr), 0) << lightOffset;
    SurfaceCache cache;
    ResetSurfaceCache(&cache, Map().faceCount, CacheByteBudget, 256);
    EXPECT_FALSE(GetSurface(&cache, Map(), colourMap.data(), 2, 0, 3).lit) << "classic, " << lightOffset;
    ResetSurfaceCache(&cache, Map().faceCount, CacheByteBudget, 512);
    FaceSurface surface = GetSurface(&cache, Map(), colourMap.data(), 2, 0, 3);
    EXPECT_EQ(surface.lit, lightOffset == 722) << lightOffset;
    if (surface.lit) {
      EXPECT_EQ(surface.view.width, 258);
      EXPECT_EQ(surface.view.height, 2);
      EXPECT_EQ(surface.view.texels[257], 3);
    } else {
      EXPECT_EQ(surface.view.width, 8);  // the texture's level 3
      EXPECT_EQ(cache.counters.fallbacks, 1u);
    }
  }
}

TEST_F(Cache, EvictingAnEmptyRingChangesNothing) {
  Evict();
  EXPECT_EQ(cache.head, 0);
  EXPECT_EQ(cache.tail, 0);
  EXPECT_EQ(cache.bytesInUse, 0);
}
