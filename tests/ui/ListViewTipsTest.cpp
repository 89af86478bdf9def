// The result list's tip on the real control: one tooltip with the list as its
// tool, which draws with whatever font the list is given.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "app/WindowTest.h"
#include "ui/OwnedHandles.h"

namespace korvane {
namespace {

LONG FontHeightOf(HWND window) {
  LOGFONTA font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  if (handle == nullptr || GetObjectA(handle, sizeof font, &font) != sizeof font) return 0;
  return font.lfHeight;
}

using ResultListTip = test::WindowTest;

TEST_F(ResultListTip, FollowsTheListsFont) {
  OpenWindow();
  const HWND list = form_->ListView1->Handle();
  const HWND tip = test::TipOf(list);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(FontHeightOf(tip), FontHeightOf(list));
  // Asking for the tips again makes no second tooltip.
  form_->ListView1->SetFullTextTips(2);
  EXPECT_EQ(test::TipOf(list), tip);

  const ui::OwnedFont larger(CreateFontA(-30, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                         DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
  const auto designed = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0));
  SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(larger.Get()), FALSE);
  EXPECT_EQ(FontHeightOf(tip), -30);
  SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(designed), FALSE);
  EXPECT_EQ(FontHeightOf(tip), FontHeightOf(list));
}

}  // namespace
}  // namespace korvane
