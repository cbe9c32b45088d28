// A long headless flight through rooms.bsp with the program's own start-up
// sequence and frame loop: the camera turns, rolls, climbs, passes through
// walls into solid space and flies far outside the map and back. Throughout,
// the surface cache stays within its budget, every frame is presented, every
// frame seen from open space draws faces, and the heap stops growing once the
// first frames are done.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "map/map_data.h"
#include "platform/headless.h"
#include "shell/startup.h"
#include "tests/support/test_support.h"
#include "texture/surface_cache.h"
#include "shell/viewer.h"
#include "visibility/leaf_visibility.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTRY_LONG_RUN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTRY_LONG_RUN_ASAN 1
#endif
#endif
#ifdef VANTRY_LONG_RUN_ASAN
// From the sanitizer runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
constexpr int Frames = 20000;
constexpr int SettledFrame = 500;

// Keys waiting at given frames. Speeds are 0.5 units per frame per press,
// turn rates 128 angle units per frame per press (a half turn in 256 frames).
struct KeyEvent {
  int frame;
  const char* keys;
};

// A space stops all motion and turning. Turns run for whole multiples of 512
// frames at 128 units a frame, so the angles come back to where they were.
const KeyEvent flight[] = {
    // Room A: circles of radius 80.
    {0, "ww"},
    {100, "d"},
    // Straight on through walls, corridors and the next rooms, rising and
    // sinking on the way, then backwards to room A.
    {2148, "a"},
    {2400, "3"},
    {2650, "1"},
    {2900, "1"},
    {3148, " xx"},
    {4148, " "},
    // A full turn of pitch and roll in place.
    {4148, "vq"},
    {4660, "re"},
    // Backwards out of the map to 15000 units, facing it, and back.
    {4700, " xxxxxxxxxxxxxxxxxxxx"},
    {6200, " wwwwwwwwwwwwwwwwwwww"},
    {7700, " "},
    // Four full turns of pitch, roll and yaw at once.
    {7700, "dvq"},
    {9748, " "},
    // Slow circles, then straight up out of the map, a look round, and down.
    {9800, "wd"},
    {11848, " 3333"},
    {12848, " dd"},
    {13360, " 1111"},
    {14360, " "},
    // Sideways out of the map and back, then circles to the end.
    {14400, " zzzz"},
    {15400, " cccc"},
    {16400, " wwd"},
};

struct Observations {
  int shown = 0;
  int framesWithoutFaces = 0;
  int openFramesWithoutFaces = 0;
  int framesInSolid = 0;
  int framesOutside = 0;
  int framesInOpenLeaves = 0;
  int32_t maxCacheBytes = 0;
  uint64_t lastDrawn = 0;
  size_t heapAtSettled = 0;
  long peakRssAtSettled = 0;
  size_t heapAtEnd = 0;
  long peakRssAtEnd = 0;
  size_t cacheAtSettled = 0;
  size_t cacheAtEnd = 0;
  float rootMin[3] = {};
  float rootMax[3] = {};
};
Observations seen;

// Bytes the program holds on the heap. The sanitizer's allocator replaces
// malloc, so there its own count is the one that sees the program's blocks.
size_t HeapInUse() {
#ifdef VANTRY_LONG_RUN_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool Outside(const float p[3]) {
  for (int k = 0; k < 3; ++k) {
    if (p[k] < seen.rootMin[k] || p[k] > seen.rootMax[k]) return true;
  }
  return false;
}

void OnFrame(int frame) {
  EXPECT_EQ(frame, seen.shown);
  ++seen.shown;
  const SurfaceCache& cache = CurrentRenderer()->cache;
  if (cache.bytesInUse > seen.maxCacheBytes) seen.maxCacheBytes = static_cast<int>(cache.bytesInUse);
  uint64_t drawn = CurrentRenderer()->faces.counters.drawn;
  bool noFaces = drawn == seen.lastDrawn;
  if (noFaces) ++seen.framesWithoutFaces;
  seen.lastDrawn = drawn;
  const float* p = Camera().position;
  if (Outside(p)) {
    ++seen.framesOutside;
  } else if (FindViewLeaf(Map(), p) == 0) {
    ++seen.framesInSolid;
  } else {
    ++seen.framesInOpenLeaves;
    if (noFaces) ++seen.openFramesWithoutFaces;
  }
  if (frame == SettledFrame) {
    seen.heapAtSettled = HeapInUse();
    seen.cacheAtSettled = static_cast<size_t>(cache.bytesInUse);
    seen.peakRssAtSettled = PeakRssKilobytes();
  }
  if (frame == Frames - 1) {
    seen.heapAtEnd = HeapInUse();
    seen.cacheAtEnd = static_cast<size_t>(cache.bytesInUse);
    seen.peakRssAtEnd = PeakRssKilobytes();
    QueueKeys("Q");
    return;
  }
  for (const KeyEvent& event : flight) {
    if (event.frame == frame + 1) QueueKeys(event.keys);
  }
}

TEST(LongRun, FlightThroughRoomsKeepsMemoryAndDrawsEveryFrame) {
  std::string path;
  SHARED_MAP_OR_SKIP("rooms.bsp", path);
  std::string palette = SharedMapsDir() + "/palette.lmp";
  std::string colourMap = SharedMapsDir() + "/colormap.lmp";
  FatalThrows throws;
  ResetHeadless();
  seen = Observations{};
  seen.lastDrawn = 0;  // the run makes a new renderer, its counters from 0
  for (const KeyEvent& event : flight) {
    if (event.frame == 0) QueueKeys(event.keys);
  }
  RunOptions options;
  options.mapPath = path.c_str();
  options.palettePath = palette.c_str();
  options.colourMapPath = colourMap.c_str();
  // The root node's box is read once the map is loaded, at the first frame.
  Headless().onShow = [](int frame) {
    if (frame == 0) {
      const MapNode& root = Map().nodes[Map().models[0].rootNode];
      for (int k = 0; k < 3; ++k) {
        seen.rootMin[k] = root.boxMin[k];
        seen.rootMax[k] = root.boxMax[k];
      }
    }
    OnFrame(frame);
  };
  EXPECT_EQ(RunVantry(options), 0);
  Headless().onShow = nullptr;

  EXPECT_EQ(seen.shown, Frames);
  EXPECT_EQ(Headless().framesShown, Frames);
  // Every frame seen from open space draws faces; from solid space or
  // outside, the view may face away from everything.
  EXPECT_EQ(seen.openFramesWithoutFaces, 0);
  EXPECT_LT(seen.framesWithoutFaces, Frames / 4);
  EXPECT_LE(seen.maxCacheBytes, CacheByteBudget);
  EXPECT_GT(seen.maxCacheBytes, CacheByteBudget / 2) << "the flight should fill the cache";
  // The flight really went everywhere it was meant to.
  EXPECT_GT(seen.framesInOpenLeaves, Frames / 10);
  EXPECT_GT(seen.framesInSolid, Frames / 100);
  EXPECT_GT(seen.framesOutside, Frames / 10);
  // The heap stays put once the first frames are done (the cache's surfaces
  // live in its one arena, taken and touched at start-up), and the peak RSS
  // barely moves. The sanitizer keeps freed blocks in quarantine, which makes
  // the RSS grow there whatever the program does, so that check is only made
  // without it.
  long heapGrowth = static_cast<long>(seen.heapAtEnd) - static_cast<long>(seen.heapAtSettled);
  EXPECT_LE(heapGrowth, 256 * 1024) << "heap at frame " << SettledFrame << ": " << seen.heapAtSettled
                                    << " bytes, at the end: " << seen.heapAtEnd;
#ifndef VANTRY_LONG_RUN_ASAN
  EXPECT_LE(seen.peakRssAtEnd - seen.peakRssAtSettled, 8 * 1024)
      << "peak RSS at frame " << SettledFrame << ": " << seen.peakRssAtSettled
      << " KB, at the end: " << seen.peakRssAtEnd << " KB";
#endif
  RecordProperty("frames", Frames);
  RecordProperty("max_cache_bytes", seen.maxCacheBytes);
  RecordProperty("heap_growth_bytes", static_cast<int>(heapGrowth));
  RecordProperty("peak_rss_kb_settled", static_cast<int>(seen.peakRssAtSettled));
  RecordProperty("peak_rss_kb_end", static_cast<int>(seen.peakRssAtEnd));
  std::printf("frames %d (open %d, solid %d, outside %d, %d without faces), cache max %d bytes, heap %zu -> %zu bytes "
              "(cache %zu -> %zu), peak RSS %ld -> %ld KB\n",
              Frames, seen.framesInOpenLeaves, seen.framesInSolid, seen.framesOutside,
              seen.framesWithoutFaces,
              seen.maxCacheBytes, seen.heapAtSettled, seen.heapAtEnd, seen.cacheAtSettled,
              seen.cacheAtEnd, seen.peakRssAtSettled, seen.peakRssAtEnd);
}
}  // namespace
