// The result list's marked matches and its tips, under Wine: what the real
// list paints (read back from the window) and the real tooltip it shows.
// Japanese texts are written as their code page 932 bytes, with the text
// beside them.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/SrchFrmF.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::ListRow;
using test::Pump;

constexpr int kContent = 2;  // the column "内容"
constexpr COLORREF kMarker = RGB(0xFF, 0xE0, 0x66);
constexpr int kTextPadding = 5;

// The list's client area as painted, read back pixel by pixel.
class Picture {
 public:
  explicit Picture(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    pixels_.resize(static_cast<size_t>(width_) * height_);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width_, height_);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SelectObject(memory, old);
    GetDIBits(memory, bitmap, 0, height_, pixels_.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
  }
  COLORREF At(int x, int y) const {
    const DWORD p = pixels_[static_cast<size_t>(y) * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The runs of `colour` along row `y` from `left` to `right`, as [begin, end).
  std::vector<std::pair<int, int>> Runs(int y, int left, int right, COLORREF colour) const {
    std::vector<std::pair<int, int>> runs;
    for (int x = left; x < right; ++x) {
      if (At(x, y) != colour) continue;
      if (!runs.empty() && runs.back().second == x) {
        ++runs.back().second;
      } else {
        runs.push_back({x, x + 1});
      }
    }
    return runs;
  }
  bool SameArea(const Picture& other, const RECT& area) const {
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (At(x, y) != other.At(x, y)) return false;
      }
    }
    return true;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<DWORD> pixels_;
};

class ResultMarks : public test::WindowTest {
 protected:
  HWND List() const { return form_->ListView1->Handle(); }

  RECT Cell(int row, int column) const {
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    SendMessageA(List(), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    if (column == 0) {  // the bounds of sub-item 0 are the whole row's
      cell.right = cell.left + static_cast<int>(SendMessageA(List(), LVM_GETCOLUMNWIDTH, 0, 0));
    }
    return cell;
  }

  int Width(std::string_view text) const {
    HDC dc = GetDC(List());
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(List(), WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(List(), dc);
    return size.cx;
  }

  // Where the bytes [begin, end) of `text` stand in the content cell of `row`.
  std::pair<int, int> Span(int row, std::string_view text, size_t begin, size_t end) const {
    const int left = Cell(row, kContent).left + kTextPadding;
    return {left + Width(text.substr(0, begin)), left + Width(text.substr(0, end))};
  }

  Picture Painted() {
    InvalidateRect(List(), nullptr, TRUE);
    UpdateWindow(List());
    Pump();
    return Picture(List());
  }

  void SelectRow(int row) {
    SetFocus(List());
    LVITEMA item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(List(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    Pump();
  }
};

// Runs a search for each case over one file and reads back which parts of the
// content cell are painted on the marker colour, along the cell's top line,
// where no glyph reaches.
TEST_F(ResultMarks, TheMatchesOfTheSearchAreMarkedInTheContentColumn) {
  struct Case {
    const char* what;
    std::string line;
    std::string searchText;
    bool caseSensitive;
    std::string rowText;
    std::vector<std::pair<size_t, size_t>> marks;  // bytes of the row's text
  };
  // 表 is 0x95 0x5C: its second byte is a backslash's.
  const Case cases[] = {
      {"case-blind", "HIT and hit\r\n", "hit", false, "HIT and hit", {{0, 3}, {8, 11}}},
      {"case-sensitive", "HIT and hit\r\n", "hit", true, "HIT and hit", {{8, 11}}},
      {"overlapping places", "aaa b\r\n", "aa", true, "aaa b", {{0, 3}}},
      {"a whole character for a match in its second byte",
       "x\x95\x5Cy\r\n",  // x表y
       "\\",
       true,
       "x\x95\x5Cy",
       {{1, 3}}},
      {"a leading blank of the search text trimmed from the row",
       "\t hit x\r\n",
       " hit",
       true,
       "hit x",
       {{0, 3}}},
      {"a line feed at the search text's end", "x hit \r\n", "hit \n", true, "x hit", {{2, 5}}},
  };
  OpenWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder root;
    const std::string file = root.WriteFile("a.txt", c.line);
    if (form_->CaseSenseCheck->Checked() != c.caseSensitive) {
      test::Click(form_->CaseSenseCheck->Handle());
    }
    Search(c.searchText, root.Path());
    ASSERT_EQ(test::ListCount(List()), 1);
    ASSERT_EQ(ListRow(List(), 0), (std::vector<std::string>{file, "1", c.rowText}));
    const RECT cell = Cell(0, kContent);
    std::vector<std::pair<int, int>> expected;
    for (const auto& [begin, end] : c.marks) expected.push_back(Span(0, c.rowText, begin, end));
    const Picture picture = Painted();
    EXPECT_EQ(picture.Runs(cell.top + 1, cell.left, cell.right, kMarker), expected);
    // The text on the marker is black: its pixels are black, or black blended
    // into the marker at a glyph's edge, never another colour.
    for (const auto& [left, right] : expected) {
      int black = 0;
      for (int y = cell.top + 1; y < cell.bottom; ++y) {
        if (picture.Runs(y, left, right, kMarker).empty()) continue;
        for (int x = left; x < right; ++x) {
          const COLORREF pixel = picture.At(x, y);
          if (pixel == kMarker) continue;
          if (pixel == RGB(0, 0, 0)) ++black;
          EXPECT_LE(GetGValue(pixel), GetGValue(kMarker)) << x << "," << y;
          EXPECT_LE(GetBValue(pixel), GetBValue(kMarker)) << x << "," << y;
        }
      }
      EXPECT_GT(black, 0) << "no black text on the marker at " << left;
    }
    // Nothing marked in the other columns.
    for (const int column : {0, 1}) {
      const RECT other = Cell(0, column);
      EXPECT_TRUE(picture.Runs(other.top + 1, other.left, other.right, kMarker).empty());
    }
  }
}

// A cell with marks is drawn where and as the list draws it: without the
// marks (a search text the row does not hold) the list draws the row itself,
// and every pixel outside the marked part is the same; the other columns, the
// row's texts and its copy do not change; the selected row is marked alike.
TEST_F(ResultMarks, MarkingChangesNothingButTheMarkedPart) {
  test::TempFolder root;
  const std::string file = root.WriteFile("a.txt", "some text with a hit inside\r\n");
  OpenWindow();
  Search("hit", root.Path());
  ASSERT_EQ(test::ListCount(List()), 1);
  const std::vector<std::string> row = ListRow(List(), 0);
  const std::string text = "some text with a hit inside";
  const Picture marked = Painted();
  form_->MarkMatchesOf(Matcher("absent", true, AnsiCaseFolding()));
  const Picture plain = Painted();

  const RECT cell = Cell(0, kContent);
  const auto [markLeft, markRight] = Span(0, text, 17, 20);
  EXPECT_EQ(marked.Runs(cell.top + 1, cell.left, cell.right, kMarker),
            (std::vector<std::pair<int, int>>{{markLeft, markRight}}));
  EXPECT_TRUE(plain.Runs(cell.top + 1, cell.left, cell.right, kMarker).empty());
  EXPECT_TRUE(marked.SameArea(plain, RECT{cell.left, cell.top, markLeft, cell.bottom}));
  EXPECT_TRUE(marked.SameArea(plain, RECT{markRight, cell.top, cell.right, cell.bottom}));
  for (const int column : {0, 1}) EXPECT_TRUE(marked.SameArea(plain, Cell(0, column)));
  EXPECT_EQ(ListRow(List(), 0), row);

  form_->MarkMatchesOf(Matcher("hit", false, AnsiCaseFolding()));
  SelectRow(0);
  const Picture selected = Painted();
  EXPECT_EQ(selected.Runs(cell.top + 1, cell.left, cell.right, kMarker),
            (std::vector<std::pair<int, int>>{{markLeft, markRight}}));
  form_->CopyRowItemClick();
  EXPECT_EQ(test::ClipboardBytes(), file + "\t1\t" + text);
  EXPECT_EQ(ListRow(List(), 0), row);
}

// A mark beyond the cut of a long text marks the ellipsis.
TEST_F(ResultMarks, AMatchBeyondTheCutMarksTheEllipsis) {
  test::TempFolder root;
  root.WriteFile("a.txt", std::string(300, 'x') + " hit\r\n" + std::string(300, 'x') + "\r\n");
  OpenWindow();
  Search("x", root.Path());
  form_->MarkMatchesOf(Matcher("hit", true, AnsiCaseFolding()));
  const Picture picture = Painted();
  const RECT cell = Cell(0, kContent);
  const auto runs = picture.Runs(cell.top + 1, cell.left, cell.right, kMarker);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].second - runs[0].first, Width("..."));
  EXPECT_LE(runs[0].second, cell.right - kTextPadding);
  const RECT second = Cell(1, kContent);
  EXPECT_TRUE(picture.Runs(second.top + 1, second.left, second.right, kMarker).empty());
}

class ResultTips : public ResultMarks {
 protected:
  HWND Tip() const { return test::TipOf(List()); }

  // The text the tip shows (TTM_GETTEXT gives only its first 80 characters).
  std::string TipText() const { return test::WindowTextOf(Tip()); }

  // Moves the mouse to the middle of a cell and rests it there for a second.
  void RestOn(int row, int column) {
    const RECT cell = Cell(row, column);
    POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    const LPARAM position = MAKELPARAM(at.x, at.y);
    ClientToScreen(List(), &at);
    SetCursorPos(at.x, at.y);
    SendMessageA(List(), WM_MOUSEMOVE, 0, position);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 1000) {
      Pump();
      Sleep(20);
    }
  }
};

TEST_F(ResultTips, AWholeTextThatDoesNotFitShowsInATip) {
  test::TempFolder root;
  // 検索 (search), long enough to be cut, and very long, and short.
  const std::string longText = "\x8c\x9f\x8d\xf5 " + std::string(60, 'w') + " hit";
  std::string veryLong;
  while (veryLong.size() < 1000)
    veryLong +=
        "\x8c\x9f\x8d\xf5"
        "abc ";
  veryLong += "hit";
  root.WriteFile("a.txt", longText + "\r\nhit\r\n" + veryLong + "\r\n");
  OpenWindow();
  Search("hit", root.Path());
  ASSERT_EQ(test::ListCount(List()), 3);
  ASSERT_NE(Tip(), nullptr);

  RestOn(0, kContent);
  EXPECT_TRUE(IsWindowVisible(Tip()));
  EXPECT_EQ(TipText(), longText);

  // A text that fits, and another column: no tip.
  RestOn(1, kContent);
  EXPECT_FALSE(IsWindowVisible(Tip()));
  RestOn(0, 0);
  EXPECT_FALSE(IsWindowVisible(Tip()));

  // A very long text comes in lines no wider than half the screen, whole.
  RestOn(2, kContent);
  ASSERT_TRUE(IsWindowVisible(Tip()));
  const std::string wrapped = TipText();
  std::string joined;
  size_t lines = 0;
  for (size_t start = 0;; ++lines) {
    const size_t end = wrapped.find("\r\n", start);
    const std::string line = wrapped.substr(start, end - start);
    EXPECT_LE(Width(line), GetSystemMetrics(SM_CXSCREEN) / 2);
    joined += line;
    if (end == std::string::npos) break;
    start = end + 2;
  }
  EXPECT_GT(lines, 0u);
  EXPECT_EQ(joined, veryLong);

  // Leaving the list hides it; the rows are as they were.
  SendMessageA(List(), WM_MOUSELEAVE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindowVisible(Tip()));
  EXPECT_EQ(ListRow(List(), 0)[2], longText);
}

}  // namespace
}  // namespace korvane
