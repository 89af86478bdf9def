// The real window in a process whose ANSI code page is UTF-8 (65001), as
// Windows makes it for every program when its beta option "use Unicode
// UTF-8 for worldwide language support" is on: the window's texts, code
// page 932 bytes, no longer read as Japanese, and what the user types is
// UTF-8, so Shift-JIS text is not found and UTF-8 text is.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::ListCount;
using test::ListRow;

class Utf8CodePage : public test::WindowTest {};

std::wstring WideTextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

TEST_F(Utf8CodePage, TheWindowsJapaneseIsGarbledAndOnlyUtf8TextIsFound) {
  ASSERT_EQ(GetACP(), 65001u);
  OpenWindow();
  // "検索開始" and "終了" are not what the buttons show.
  EXPECT_NE(WideTextOf(form_->OKBtn->Handle()), L"\u691c\u7d22\u958b\u59cb");
  EXPECT_NE(WideTextOf(form_->CancelBtn->Handle()), L"\u7d42\u4e86");
  EXPECT_FALSE(WideTextOf(form_->CancelBtn->Handle()).empty());

  test::TempFolder root;
  // "検索 hit" in Shift-JIS and in UTF-8.
  const std::string shiftJis = root.WriteFile("sjis.txt", "\x8c\x9f\x8d\xf5 hit\r\n");
  const std::string utf8 = root.WriteFile("utf8.txt", "\xe6\xa4\x9c\xe7\xb4\xa2 hit\r\n");
  auto paths = [&] {
    std::vector<std::string> found;
    for (int row = 0; row < ListCount(form_->ListView1->Handle()); ++row) {
      found.push_back(ListRow(form_->ListView1->Handle(), row)[0]);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  // 検索 as the user types it: the code page's bytes, UTF-8 here.
  Search("\xe6\xa4\x9c\xe7\xb4\xa2", root.Path());
  EXPECT_EQ(paths(), std::vector<std::string>{utf8});
  Search("hit", root.Path());
  EXPECT_EQ(paths(), (std::vector<std::string>{shiftJis, utf8}));
}

}  // namespace
}  // namespace korvane
