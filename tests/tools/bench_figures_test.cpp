// vantry-bench's figures on a run made up tick by tick: each stage counted
// over exactly the measured interval (the first present only from its
// snapshot on), "other" the exact remainder, and memory per run.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <cstring>

#include "tools/bench/loop_probe.h"

namespace {
void SetStages(LoopSnapshot* s, uint64_t visibility, uint64_t walk, uint64_t surfaces, uint64_t spans,
               uint64_t scan, uint64_t present) {
  s->stages.ticks[static_cast<int>(Stage::Visibility)] = visibility;
  s->stages.ticks[static_cast<int>(Stage::Walk)] = walk;
  s->stages.ticks[static_cast<int>(Stage::Surfaces)] = surfaces;
  s->stages.ticks[static_cast<int>(Stage::Spans)] = spans;
  s->stages.ticks[static_cast<int>(Stage::Scan)] = scan;
  s->stages.ticks[static_cast<int>(Stage::Present)] = present;
}

// Three frames at one tick a microsecond:
//   frame 0: visibility 0-10, walk 10-30, present 30-140 with its snapshot at
//            40 (the first present is slow after its snapshot here);
//   frame 1: camera and keys 140-145, visibility 145-150, walk 150-170
//            (surfaces 5, spans 8 of which scan 3), present 170-180;
//   frame 2: camera and keys 180-186, visibility 186-190, walk 190-200
//            (spans 2, scan 1), present from 200 with its snapshot at 204.
LoopRecord MadeUpRun() {
  LoopRecord record;
  record.frames = 3;
  record.startNanos = 0;
  LoopSnapshot& a = record.first;
  a.wallNanos = 40000;
  a.clockTicks = 40;
  a.presentStart = 30;
  SetStages(&a, 10, 20, 2, 4, 1, 0);
  a.faces.drawn = 4;
  a.pixels = 1000;
  LoopSnapshot& b = record.last;
  b.wallNanos = 204000;
  b.clockTicks = 204;
  b.presentStart = 200;
  SetStages(&b, 10 + 5 + 4, 20 + 20 + 10, 2 + 5, 4 + 8 + 2, 1 + 3 + 1, 110 + 10);
  b.faces.drawn = 4 + 6;
  b.pixels = 1000 + 96000;
  record.rssAtTenthKiB = 4200;
  return record;
}
}  // namespace

TEST(BenchFigures, EachStageIsCountedOverExactlyTheMeasuredInterval) {
  RunFigures f = ComputeRunFigures(MadeUpRun(), true, 1e6, 5000);
  EXPECT_EQ(f[FigureFrames], 3);
  EXPECT_EQ(f[FigureMeasuredFrames], 2);
  EXPECT_DOUBLE_EQ(f[FigureWallMs], 0.164);
  EXPECT_DOUBLE_EQ(f[FigureUsPerFrame], 82);
  EXPECT_DOUBLE_EQ(f[FigureUsVisibility], 4.5);
  EXPECT_DOUBLE_EQ(f[FigureUsWalkSetup], 7.5);  // (30 - 5 - 10) / 2
  EXPECT_DOUBLE_EQ(f[FigureUsSurfaces], 2.5);
  EXPECT_DOUBLE_EQ(f[FigureUsScan], 2);
  EXPECT_DOUBLE_EQ(f[FigureUsSpans], 3);
  // 100 of the first present after its snapshot, 10, and 4 of the last.
  EXPECT_DOUBLE_EQ(f[FigureUsPresent], 57);
  EXPECT_DOUBLE_EQ(f[FigureUsOther], 5.5);
  EXPECT_DOUBLE_EQ(f[FigureFacesPerFrame], 3);
  EXPECT_DOUBLE_EQ(f[FigurePixelsPerFrame], 48000);
  EXPECT_DOUBLE_EQ(f[FigureOverdraw], 0.75);
  EXPECT_DOUBLE_EQ(f[FigureNsPerPixel], 6000.0 / 96000);
  EXPECT_DOUBLE_EQ(f[FigureUsPerFace], 2.5);
  EXPECT_DOUBLE_EQ(f[FigureNsScanPerFace], 4000.0 / 6);
  EXPECT_DOUBLE_EQ(f[FigureUsFirstFrame], 30);
  EXPECT_DOUBLE_EQ(f[FigurePeakRssKiB], 5000);
  EXPECT_DOUBLE_EQ(f[FigurePeakRssGrowthKiB], 800);
  // The stages and "other" fill the interval exactly.
  EXPECT_DOUBLE_EQ(f[FigureUsVisibility] + f[FigureUsWalkSetup] + f[FigureUsSurfaces] + f[FigureUsScan] +
                       f[FigureUsSpans] + f[FigureUsPresent] + f[FigureUsOther],
                   f[FigureUsPerFrame]);
}

// Time the stages cannot account for is shown as it is: a negative "other"
// tells of a stage counted twice, not a rounding.
TEST(BenchFigures, OtherIsNotClampedAndMemoryCanBeUnknown) {
  LoopRecord record = MadeUpRun();
  record.last.stages.ticks[static_cast<int>(Stage::Present)] += 30;
  RunFigures f = ComputeRunFigures(record, true, 1e6, -1);
  EXPECT_DOUBLE_EQ(f[FigureUsOther], -9.5);
  EXPECT_TRUE(std::isnan(f[FigurePeakRssKiB]));
  EXPECT_TRUE(std::isnan(f[FigurePeakRssGrowthKiB]));
  RunFigures untimed = ComputeRunFigures(MadeUpRun(), false, 0, 5000);
  EXPECT_TRUE(std::isnan(untimed[FigureUsPresent]));
  EXPECT_TRUE(std::isnan(untimed[FigureUsOther]));
  EXPECT_DOUBLE_EQ(untimed[FigureFacesPerFrame], 3);
}

// Each run of --repeat starts a peak of its own, or a later run's memory
// would be measured against an earlier run's peak.
TEST(BenchFigures, APeakOfResidentMemoryCanBeStartedAfresh) {
  const size_t bytes = size_t{96} << 20;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  std::memset(block, 1, bytes);
  long high = PeakResidentKiB();
  munmap(block, bytes);
  ASSERT_GT(high, 96 * 1024);
  if (!ResetPeakResident()) GTEST_SKIP() << "the system keeps one peak for the process";
  long fresh = PeakResidentKiB();
  EXPECT_GT(fresh, 0);
  EXPECT_LT(fresh, high - 64 * 1024);
}
