#include "visibility/band_pool.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
// The wake-up value that stops the threads; jobs use 1 .. StopValue - 1.
constexpr uint32_t StopValue = 0xFFFFFFFF;

// About a tenth of a millisecond of waiting.
constexpr int SpinsBeforeSleep = 20000;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}
}  // namespace

BandPool::BandPool(int32_t threads) : wake_(static_cast<size_t>(threads > 1 ? threads - 1 : 0)) {
  for (int32_t t = 1; t < threads; ++t) workers_.emplace_back(&BandPool::Work, this, t);
}

BandPool::~BandPool() {
  // Through the tree like a job: a thread stops once it has seen this
  // value, after handing it on.
  WakeChildren(0, StopValue);
  for (std::thread& worker : workers_) worker.join();
}

void BandPool::WakeChildren(int32_t thread, uint32_t value) {
  for (int32_t child = 2 * thread + 1; child <= 2 * thread + 2 && child <= static_cast<int32_t>(wake_.size());
       ++child) {
    WakeWord& word = wake_[static_cast<size_t>(child - 1)];
    {
      std::lock_guard<std::mutex> lock(word.mutex);
      word.value = value;
    }
    word.changed.notify_one();
  }
}

void BandPool::TakeBands(int32_t thread) {
  uint64_t claim = claim_.load(std::memory_order_acquire);
  for (;;) {
    // What the job of claim's generation is; trusted only once a band of
    // that generation is claimed below.
    Job job = job_.load(std::memory_order_relaxed);
    void* context = context_.load(std::memory_order_relaxed);
    uint32_t count = static_cast<uint32_t>(count_.load(std::memory_order_relaxed));
    uint32_t band = static_cast<uint32_t>(claim);
    if (band >= count) return;  // every band of this job is taken (or the fields are newer)
    if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      continue;  // claim now holds the current value
    }
    job(context, static_cast<int32_t>(band), thread);
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
      // Through the mutex: the caller either sees the count before it
      // sleeps or is asleep when told.
      { std::lock_guard<std::mutex> lock(doneMutex_); }
      allDone_.notify_one();
    }
    claim = claim_.load(std::memory_order_acquire);
  }
}

void BandPool::Run(int32_t count, Job job, void* context) {
  uint64_t generation = (claim_.load(std::memory_order_relaxed) >> 32) + 1;
  done_.store(0, std::memory_order_relaxed);
  job_.store(job, std::memory_order_relaxed);
  context_.store(context, std::memory_order_relaxed);
  count_.store(count, std::memory_order_relaxed);
  claim_.store(generation << 32, std::memory_order_release);
  if (count > 1) {
    wakes_ = wakes_ + 1 == StopValue ? 1 : wakes_ + 1;
    WakeChildren(0, wakes_);
  }
  TakeBands(0);
  // The bands still under way are each a band's work at most: wait for
  // them awake a while before sleeping, since a wake-up costs more.
  const uint32_t all = static_cast<uint32_t>(count);
  uint32_t done = done_.load(std::memory_order_acquire);
  for (int spins = 0; done != all && spins < SpinsBeforeSleep; ++spins) {
    CpuRelax();
    done = done_.load(std::memory_order_acquire);
  }
  if (done == all) return;
  std::unique_lock<std::mutex> lock(doneMutex_);
  allDone_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == all; });
}

void BandPool::Work(int32_t thread) {
  WakeWord& word = wake_[static_cast<size_t>(thread - 1)];
  // The words start at 0 and the values given start at 1: a wake-up given
  // before this thread got here is not missed.
  uint32_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(word.mutex);
      word.changed.wait(lock, [&] { return word.value != seen; });
      seen = word.value;
    }
    WakeChildren(thread, seen);
    if (seen == StopValue) return;
    TakeBands(thread);
  }
}

int32_t DefaultThreadCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int32_t>(n);
}
