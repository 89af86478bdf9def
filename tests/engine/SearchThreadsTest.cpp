// The threads of one search: one stop for all of them, told apart from the
// end, and every thread started joined by the end, however late it starts.
#include "engine/threads/SearchThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

namespace korvane {
namespace {

TEST(SearchThreads, AStopRequestedEndsEveryWaitAndSaysTheSearchWasStopped) {
  struct Case {
    const char* name;
    bool requestStop;
  };
  for (const Case& c : {Case{"stopped", true}, Case{"ended", false}}) {
    SCOPED_TRACE(c.name);
    SearchThreads threads;
    std::atomic<bool> woken{false};
    const StopRequest::Subscription wake(threads.Stopping(), [&] { woken = true; });
    if (c.requestStop) threads.RequestStop();
    threads.End();
    EXPECT_TRUE(threads.Stopping().Requested());
    EXPECT_TRUE(woken);
    EXPECT_EQ(threads.StoppedEarly(), c.requestStop);
  }
}

// Threads that start threads while the end comes: each start either runs and
// is joined by End, or is refused and runs nothing.
TEST(SearchThreads, EveryThreadStartedIsJoinedByTheEndAndLaterStartsAreRefused) {
  for (int round = 0; round < 20; ++round) {
    SearchThreads threads;
    std::atomic<int> started{0}, finished{0};
    std::function<void()> body = [&] {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (!threads.Stopping().Requested() && threads.Start(body)) ++started;
      ++finished;
    };
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(threads.Start(body));
      ++started;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    threads.End();
    EXPECT_EQ(finished.load(), started.load());
    bool ran = false;
    EXPECT_FALSE(threads.Start([&] { ran = true; }));
    threads.End();
    EXPECT_FALSE(ran);
  }
}

// The search's own start, where a program may refuse threads.
TEST(SearchThreads, ARefusedThreadStartsNothingAndIsThrown) {
  SearchThreads threads([](std::function<void()>) -> std::thread {
    throw std::system_error(EAGAIN, std::generic_category());
  });
  bool ran = false;
  EXPECT_THROW(threads.Start([&] { ran = true; }), std::system_error);
  threads.End();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace korvane
