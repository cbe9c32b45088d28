#include "visibility/band_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {
struct Tally {
  std::vector<std::atomic<int>> runs;  // per band
  std::vector<int> thread;             // per band: the thread that ran it
  std::atomic<int> calls{0};
  explicit Tally(int32_t bands) : runs(static_cast<size_t>(bands)), thread(static_cast<size_t>(bands), -1) {}
};

void Count(void* context, int32_t band, int32_t thread) {
  Tally& tally = *static_cast<Tally*>(context);
  tally.runs[static_cast<size_t>(band)].fetch_add(1);
  tally.thread[static_cast<size_t>(band)] = thread;  // each band on one thread only
  tally.calls.fetch_add(1);
}
}  // namespace

TEST(BandPool, EveryBandRunsOnceOnOneOfTheThreadsJobAfterJob) {
  for (int32_t threads : {1, 2, 7}) {
    BandPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    for (int32_t bands : {0, 1, 5, 64, 3}) {
      Tally tally(bands);
      pool.Run(bands, Count, &tally);
      EXPECT_EQ(tally.calls.load(), bands) << threads << " threads, " << bands << " bands";
      for (int32_t b = 0; b < bands; ++b) {
        EXPECT_EQ(tally.runs[static_cast<size_t>(b)].load(), 1) << b;
        EXPECT_GE(tally.thread[static_cast<size_t>(b)], 0);
        EXPECT_LT(tally.thread[static_cast<size_t>(b)], threads);
      }
    }
  }
}

// A pool ended while its threads are still waking one another for a job
// they came too late for: every thread must still see the end, or the
// pool's end would wait for one forever (the test would then time out).
TEST(BandPool, EndsWhileItsThreadsAreStillWaking) {
  for (int k = 0; k < 1000; ++k) {
    BandPool pool(7);
    Tally tally(3);
    pool.Run(3, Count, &tally);
    EXPECT_EQ(tally.calls.load(), 3);
  }
}
