// The one owner of the window layer's system handles: every handle it is
// given is closed exactly once, whichever way it leaves the owner, and a
// handle handed over is never closed by it.
#include "ui/UniqueHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace korvane::ui {
namespace {

// Handles are numbers here, 0 for none; closing one writes it down.
std::vector<int> closed;

struct CountingTraits {
  using Handle = int;
  static constexpr Handle None() noexcept { return 0; }
  static bool IsNone(Handle handle) noexcept { return handle == 0; }
  static void Close(Handle handle) noexcept { closed.push_back(handle); }
};
using Owned = UniqueHandle<CountingTraits>;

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

// The real thing: the system's objects are gone once their owners are.
TEST(UniqueHandle, ClosesTheSystemsObjects) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  { const OwnedKernelHandle owned(event); }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(event, &flags));

  const HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  OwnedWindow owned(window);
  owned.Reset();
  EXPECT_FALSE(IsWindow(window));

  // Memory handed over stays; memory not handed over is freed.
  OwnedGlobalMemory kept(GlobalAlloc(GMEM_MOVEABLE, 16)), freed(GlobalAlloc(GMEM_MOVEABLE, 16));
  const HGLOBAL keptMemory = kept.Release(), freedMemory = freed.Get();
  freed.Reset();
  EXPECT_NE(GlobalFlags(keptMemory), static_cast<UINT>(GMEM_INVALID_HANDLE));
  EXPECT_EQ(GlobalFlags(freedMemory), static_cast<UINT>(GMEM_INVALID_HANDLE));
  GlobalFree(keptMemory);
}

}  // namespace
}  // namespace korvane::ui
