// A fixed set of threads that fill the bands of a frame together with the
// thread that asks for it. The threads are started once and sleep between
// jobs: no thread is started per frame.
// The asking thread returns as soon as every band is filled, without
// waiting for threads that woke too late to take one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class BandPool {
 public:
  // threads in all, the calling thread included (threads - 1 are started).
  explicit BandPool(int32_t threads);
  ~BandPool();
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  int32_t Threads() const { return static_cast<int32_t>(workers_.size()) + 1; }

  using Job = void (*)(void* context, int32_t band, int32_t thread);

  // Runs job once for each band 0 .. count - 1 (count at least 1), each band
  // on one thread (thread 0 is the caller, 1 .. Threads() - 1 the pool's),
  // and returns when every band is done.
  void Run(int32_t count, Job job, void* context);

 private:
  void Work(int32_t thread);
  void TakeBands(int32_t thread);

  std::vector<std::thread> workers_;
  // The job under way. Its fields are written before its generation is
  // published in claim_, and a thread uses what it read of them only once
  // it has claimed a band of that generation, which cannot happen after
  // the job has ended.
  std::atomic<Job> job_{nullptr};
  std::atomic<void*> context_{nullptr};
  std::atomic<int32_t> count_{0};
  // The generation of the job (high 32 bits) and its next band to take.
  std::atomic<uint64_t> claim_{0};
  std::atomic<uint32_t> done_{0};  // bands of the job filled
  std::mutex doneMutex_;  // for the caller's sleep when the last bands take long
  std::condition_variable allDone_;
  // Each pool thread sleeps on its own word, which only its parent writes,
  // with a new value to wake it. The caller (thread 0) wakes threads 1 and
  // 2, and thread t wakes 2t + 1 and 2t + 2 before it takes bands: the
  // caller pays for two wake-ups, not one per thread.
  struct alignas(64) WakeWord {
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t value = 0;  // under the mutex
  };
  std::vector<WakeWord> wake_;  // [t - 1] for thread t
  void WakeChildren(int32_t thread, uint32_t value);
  uint32_t wakes_ = 0;  // the caller's wake-ups so far: the value it gives its children
};

// The threads a program uses when it is not told: the processor count.
int32_t DefaultThreadCount();
