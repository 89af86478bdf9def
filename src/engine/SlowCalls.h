// Whether the file system is slow just now: a disk that is not in the cache,
// or a network folder. Opens and reads served from memory take microseconds;
// while calls take far longer, a search does better with more of them in
// flight than it has processors.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace korvane {

using CallClock = std::chrono::steady_clock;

// One thread's recent calls. A single long call proves little (the thread
// may have lost its processor meanwhile, on a busy machine); a few in a short
// run of calls do.
class CallTimes {
 public:
  // A call this long did not come from memory: a fixed time, and for a read
  // a microsecond per KiB read, far more than copying from memory takes even
  // on a busy machine.
  static constexpr auto kSlowCall = std::chrono::microseconds(200);
  static constexpr unsigned kRun = 16;       // calls
  static constexpr unsigned kSlowInRun = 4;  // of them slow: the file system is

  // Notes a call that started at `start`, has just ended and read `bytes`.
  // True when it makes the file system count as slow.
  bool Note(CallClock::time_point start, size_t bytes = 0) {
    const auto allowed = kSlowCall + std::chrono::microseconds(bytes >> 10);
    const bool slow = CallClock::now() - start >= allowed;
    const bool verdict = slow && ++slowInRun_ >= kSlowInRun;
    if (++callsInRun_ == kRun) callsInRun_ = slowInRun_ = 0;
    return verdict;
  }

 private:
  unsigned callsInRun_ = 0;
  unsigned slowInRun_ = 0;
};

// The verdict shared by a search's threads: slow for a while after any of
// them found it so.
class SlowSpell {
 public:
  static constexpr auto kLength = std::chrono::milliseconds(50);

  void Begin() { lastSeen_.store(Micros(CallClock::now()), std::memory_order_relaxed); }
  bool Now() const {
    return Micros(CallClock::now()) - lastSeen_.load(std::memory_order_relaxed) <
           std::chrono::duration_cast<std::chrono::microseconds>(kLength).count();
  }

 private:
  static int64_t Micros(CallClock::time_point at) {
    return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  }

  std::atomic<int64_t> lastSeen_{INT64_MIN / 2};
};

}  // namespace korvane
