// Threads kept once their part of a search has ended: a later part runs on a
// thread that waits, parts given at once each get a thread, and the threads
// of one start are never another start's.
#include "engine/threads/KeptThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// Each test starts its threads its own way, so that no other test's threads
// are among them.
std::thread StartForReuse(std::function<void()> body) {
  return std::thread(std::move(body));
}
std::thread StartForMany(std::function<void()> body) {
  return std::thread(std::move(body));
}
std::thread StartForOwn(std::function<void()> body) {
  return std::thread(std::move(body));
}

// Waits until `kept` has `threads` threads waiting for a part.
void WaitUntilWaiting(KeptThreads& kept, size_t threads) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (kept.Waiting() < threads && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(kept.Waiting(), threads);
}

// Waits until `done` parts have ended.
struct Ends {
  void One() {
    std::lock_guard<std::mutex> lock(mutex);
    ++ended;
    changed.notify_all();
  }
  void WaitFor(int done) {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return ended >= done; }));
  }
  std::mutex mutex;
  std::condition_variable changed;
  int ended = 0;
};

TEST(KeptThreads, APartGivenAfterAnotherHasEndedRunsOnTheSameThread) {
  KeptThreads& kept = KeptThreads::Of(StartForReuse);
  Ends ends;
  std::thread::id first, second;
  size_t busyInside = 0;
  kept.Run([&] {
    first = std::this_thread::get_id();
    busyInside = kept.Busy();
    ends.One();
  });
  ends.WaitFor(1);
  WaitUntilWaiting(kept, 1);
  EXPECT_EQ(busyInside, 1u);
  EXPECT_EQ(kept.Busy(), 0u);
  kept.Run([&] {
    second = std::this_thread::get_id();
    ends.One();
  });
  ends.WaitFor(2);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, std::this_thread::get_id());
}

TEST(KeptThreads, PartsGivenAtOnceEachRunOnceOnAThreadOfTheirOwn) {
  KeptThreads& kept = KeptThreads::Of(StartForMany);
  for (int round = 0; round < 3; ++round) {
    constexpr int kParts = 12;
    std::mutex mutex;
    std::condition_variable allThere;
    int there = 0;
    std::set<std::thread::id> threads;
    Ends ends;
    for (int part = 0; part < kParts; ++part) {
      kept.Run([&] {
        {
          // Every part waits for all the others: each needs a thread.
          std::unique_lock<std::mutex> lock(mutex);
          threads.insert(std::this_thread::get_id());
          ++there;
          allThere.notify_all();
          allThere.wait_for(lock, std::chrono::seconds(10), [&] { return there == kParts; });
        }
        ends.One();
      });
    }
    ends.WaitFor(kParts);
    WaitUntilWaiting(kept, kParts);  // and later rounds run on them
    EXPECT_EQ(there, kParts) << round;
    EXPECT_EQ(threads.size(), size_t{kParts}) << round;
  }
}

TEST(KeptThreads, TheThreadsOfOneStartAreNotAnothers) {
  Ends ends;
  std::thread::id byDefault, own;
  KeptThreads::Of(nullptr).Run([&] {
    byDefault = std::this_thread::get_id();
    ends.One();
  });
  ends.WaitFor(1);
  KeptThreads::Of(StartForOwn).Run([&] {
    own = std::this_thread::get_id();
    ends.One();
  });
  ends.WaitFor(2);
  EXPECT_NE(byDefault, own);
  EXPECT_EQ(&KeptThreads::Of(StartForOwn), &KeptThreads::Of(StartForOwn));
  EXPECT_NE(&KeptThreads::Of(nullptr), &KeptThreads::Of(StartForOwn));
}

}  // namespace
}  // namespace korvane
