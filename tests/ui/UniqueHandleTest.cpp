// The window layer's kinds of system handle: the system's objects are gone
// once their owners are, and one handed over stays.
#include "ui/OwnedHandles.h"

#include <gtest/gtest.h>

namespace korvane::ui {
namespace {

// The real thing: the system's objects are gone once their owners are.
TEST(SystemHandles, AreGoneWithTheirOwners) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  { const OwnedKernelHandle owned(event); }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(event, &flags));

  const HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  UniqueHandle<HWND, DestroyWindow> owned(window);
  owned.Reset();
  EXPECT_FALSE(IsWindow(window));

  // A device context and a selection into it: an empty owner where the
  // system refused, and the selection put back before the context goes.
  EXPECT_FALSE(SelectInto(nullptr, GetStockObject(SYSTEM_FONT)));
  {
    const OwnedWindowDC screen = DCOfWindow(nullptr);
    ASSERT_TRUE(screen);
    const HGDIOBJ before = GetCurrentObject(screen.Get().dc, OBJ_FONT);
    const OwnedFont font(CreateFontA(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     0, 0, 0, 0, "Arial"));
    {
      const SelectedObject selected = SelectInto(screen.Get().dc, font.Get());
      EXPECT_EQ(GetCurrentObject(screen.Get().dc, OBJ_FONT), font.Get());
    }
    EXPECT_EQ(GetCurrentObject(screen.Get().dc, OBJ_FONT), before);
  }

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
