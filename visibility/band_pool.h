// A fixed set of threads that fill the bands of a frame together with the
// thread that asks for it. The threads are started once and wait on a
// condition variable between jobs: no thread is started per frame.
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

  // Runs job once for each band 0 .. count - 1, each band on one thread
  // (thread 0 is the caller, 1 .. Threads() - 1 the pool's), and returns
  // when every band is done and every thread is waiting again.
  void Run(int32_t count, Job job, void* context);

 private:
  void Work(int32_t thread);
  void TakeBands(int32_t thread);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  uint64_t generation_ = 0;  // jobs handed out so far
  bool stopping_ = false;
  int32_t busy_ = 0;  // pool threads still in the job
  // The job under way, written under the mutex before it is handed out.
  Job job_ = nullptr;
  void* context_ = nullptr;
  int32_t count_ = 0;
  std::atomic<int32_t> next_{0};  // the next band to take
};

// The threads a program uses when it is not told: the processor count.
int32_t DefaultThreadCount();
