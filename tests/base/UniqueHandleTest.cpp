// The one owner of every system handle: every handle it is given is closed
// exactly once, whichever way it leaves the owner, a handle handed over is
// never closed by it, and what holds nothing is the kind's own none.
#include "handles/UniqueHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace korvane {
namespace {

// Handles are numbers here, 0 for none; closing one writes it down.
std::vector<int> closed;

void CloseCounted(int handle) {
  closed.push_back(handle);
}
using Owned = UniqueHandle<int, CloseCounted>;

TEST(UniqueHandle, ClosesEveryHandleExactlyOnce) {
  struct Case {
    const char* name;
    std::function<void()> steps;
    std::vector<int> closedInOrder;
  };
  const Case cases[] = {
      {"goes out of scope", [] { Owned one(1); }, {1}},
      {"holds none", [] { Owned none; }, {}},
      {"given another",
       [] {
         Owned one(1);
         one.Reset(2);
       },
       {1, 2}},
      {"emptied, then goes",
       [] {
         Owned one(1);
         one.Reset();
         EXPECT_FALSE(one);
       },
       {1}},
      {"handed over",
       [] {
         Owned one(1);
         EXPECT_EQ(one.Release(), 1);
         EXPECT_FALSE(one);
       },
       {}},
      {"moved into a new owner",
       [] {
         Owned one(1);
         Owned other(std::move(one));
         EXPECT_EQ(other.Get(), 1);
         EXPECT_FALSE(one);
       },
       {1}},
      {"moved over a held handle",
       [] {
         Owned one(1), two(2);
         two = std::move(one);
         EXPECT_EQ(closed, std::vector<int>{2});
       },
       {2, 1}},
      {"moved into itself",
       [] {
         Owned one(1);
         Owned& same = one;
         one = std::move(same);
         EXPECT_EQ(one.Get(), 1);
       },
       {1}},
  };
  for (const Case& c : cases) {
    closed.clear();
    c.steps();
    EXPECT_EQ(closed, c.closedInOrder) << c.name;
  }
}

// A kind whose none is not the value-initialised one (a descriptor's -1,
// where 0 is a handle), and a close function whose answer the caller wants.
constexpr int NoDescriptor() {
  return -1;
}
int CloseAnswering(int handle) {
  closed.push_back(handle);
  return handle == 0 ? 0 : -1;
}
using Descriptor = UniqueHandle<int, CloseAnswering, NoDescriptor>;

TEST(UniqueHandle, NoneIsTheKindsOwn) {
  closed.clear();
  {
    Descriptor none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Get(), -1);
    Descriptor zero(0);
    EXPECT_TRUE(zero);
    EXPECT_EQ(zero.CloseNow(), 0);
    EXPECT_FALSE(zero);
    Descriptor seven(7);
    EXPECT_EQ(seven.CloseNow(), -1);
    Descriptor three(3);
  }
  EXPECT_EQ(closed, (std::vector<int>{0, 7, 3}));
}

}  // namespace
}  // namespace korvane
