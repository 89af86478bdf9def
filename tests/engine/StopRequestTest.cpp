// The stop every wait of a search subscribes to: each subscription's call
// comes once, on the request or at once where the request came first, and
// never after the subscription has gone; a follower is made with what it
// follows; and a wait that subscribed is ended by the request alone, however
// many wait.
#include "engine/threads/StopRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane {
namespace {

TEST(StopRequest, EachSubscriptionIsCalledOnceWhileItLives) {
  StopRequest stop;
  int early = 0, gone = 0, late = 0;
  StopRequest::Subscription before(stop, [&] { ++early; });
  auto leaving = std::make_unique<StopRequest::Subscription>(stop, [&] { ++gone; });
  leaving.reset();
  EXPECT_FALSE(stop.Requested());
  stop.Request();
  stop.Request();  // a second request changes nothing
  EXPECT_TRUE(stop.Requested());
  StopRequest::Subscription after(stop, [&] { ++late; });
  EXPECT_EQ(early, 1);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(late, 1);
}

// The search's tear-down requests the stop and then joins the threads of its
// parts: where the caller's request came first, on another thread, the
// tear-down's request may not return before every part has been stopped.
TEST(StopRequest, ALaterRequestReturnsOnceTheFirstHasCalledEverySubscription) {
  StopRequest stop;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  StopRequest::Subscription slow(stop, [&] {
    entered.set_value();
    released.wait();
  });
  std::future<void> first = std::async(std::launch::async, [&] { stop.Request(); });
  entered.get_future().wait();
  std::future<void> later = std::async(std::launch::async, [&] { stop.Request(); });
  EXPECT_EQ(later.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(later.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  first.wait();
}

// Many rounds of waiters that subscribed, each round ended by the request
// alone: a wake that a waiter could miss would hang a round.
TEST(StopRequest, EndsEveryWaitThatSubscribed) {
  for (int round = 0; round < 200; ++round) {
    StopRequest stop;
    std::mutex mutex;
    std::condition_variable woken;
    const StopRequest::Subscription wake(stop, [&] {
      std::lock_guard<std::mutex> lock(mutex);
      woken.notify_all();
    });
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
      waiters.emplace_back([&] {
        std::unique_lock<std::mutex> lock(mutex);
        woken.wait(lock, [&] { return stop.Requested(); });
      });
    }
    if (round % 2 == 0) std::this_thread::yield();
    stop.Request();
    for (std::thread& waiter : waiters) waiter.join();
  }
}

}  // namespace
}  // namespace korvane
