// A lock taken by trying it first and then sleeping on it: it excludes as the
// mutex does, whether the holder lets go while the taker is still trying or
// only long after.
#include "engine/threads/LockSoon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane {
namespace {

TEST(LockSoon, ThreadsThatTakeItInTurnNeverOverlap) {
  std::mutex mutex;
  long counted = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  constexpr int kThreads = 8, kTurns = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int turn = 0; turn < kTurns; ++turn) {
        auto lock = LockSoon(mutex);
        if (inside.fetch_add(1) != 0) overlapped = true;
        ++counted;
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counted, long{kThreads} * kTurns);
}

// A holder that keeps the lock far longer than the taker tries it: the taker
// sleeps on it, and gets it once the holder lets go, not before.
TEST(LockSoon, ALockHeldLongIsTakenOnceReleased) {
  for (const auto held : {std::chrono::microseconds(0), std::chrono::microseconds(2),
                          std::chrono::microseconds(30000)}) {
    std::mutex mutex;
    std::atomic<bool> released{false};
    std::atomic<bool> tookItEarly{false};
    auto holding = std::make_unique<std::unique_lock<std::mutex>>(mutex);
    std::thread taker([&] {
      auto lock = LockSoon(mutex);
      if (!released) tookItEarly = true;
    });
    std::this_thread::sleep_for(held);
    released = true;
    holding.reset();
    taker.join();
    EXPECT_FALSE(tookItEarly) << held.count() << " us";
    EXPECT_TRUE(mutex.try_lock()) << "left locked";
    mutex.unlock();
  }
}

}  // namespace
}  // namespace korvane
