// The result list's marked drawing, on the real control: what it answers at
// each stage of the control's custom drawing, and what it paints of a cell
// with marks (the marker colour behind the marked part only) into a bitmap.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WindowTest.h"
#include "ui/ListViewMarks.h"
#include "ui/OwnedHandles.h"

namespace korvane {
namespace {

constexpr COLORREF kMarker = RGB(0xFF, 0xE0, 0x66);
constexpr int kMarked = 2;  // the column of the lines' texts

class ResultListMarks : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
    // The same rows in the control (for their cells' places) and in the store drawn from.
    for (const char* text : {"no mark here", "a hit in it"}) {
      form_->ListView1->Items().Add("C:\\a.txt", "1", text);
      rows_.Add("C:\\a.txt", "1", text);
    }
    test::Pump();
  }

  // The stage's answer, drawing into `dc`.
  LRESULT Draw(ui::ListViewMarks& marks, DWORD stage, size_t row, int column, HDC dc) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.dwItemSpec = row;
    draw.nmcd.hdc = dc;
    draw.iSubItem = column;
    draw.clrText = CLR_DEFAULT;
    return marks.CustomDraw(form_->ListView1->Control(), draw);
  }

  RECT Cell(size_t row) const {
    RECT cell{};
    form_->ListView1->Control().SubItemRect(row, kMarked, cell);
    return cell;
  }

  ui::RowStore rows_;
};

// Marks every "hit".
void FindHits(std::string_view text, uint8_t, std::vector<MarkRange>& marks) {
  marks.clear();
  const size_t at = text.find("hit");
  if (at != std::string_view::npos) marks.push_back(MarkRange{at, at + 3});
}

int MarkerPixels(HDC dc, const RECT& area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += GetPixel(dc, x, y) == kMarker;
  }
  return count;
}

TEST_F(ResultListMarks, AnswersEachStageAndPaintsOnlyCellsWithMarks) {
  const ui::OwnedWindowDC screen = ui::DCOfWindow(form_->ListView1->Handle());
  const HDC dc = CreateCompatibleDC(screen.Get().dc);
  RECT client;
  GetClientRect(form_->ListView1->Handle(), &client);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen.Get().dc, client.right, client.bottom);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  SelectObject(
      dc, reinterpret_cast<HGDIOBJ>(SendMessageA(form_->ListView1->Handle(), WM_GETFONT, 0, 0)));

  ui::ListViewMarks marks(rows_);
  EXPECT_EQ(Draw(marks, CDDS_PREPAINT, 0, 0, dc), CDRF_DODEFAULT) << "no finder: nothing to do";
  marks.Set(form_->ListView1->Control(), kMarked, FindHits);
  EXPECT_EQ(Draw(marks, CDDS_PREPAINT, 0, 0, dc), CDRF_NOTIFYITEMDRAW);
  EXPECT_EQ(Draw(marks, CDDS_ITEMPREPAINT, 1, 0, dc), CDRF_NOTIFYSUBITEMDRAW);
  const DWORD cell = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
  EXPECT_EQ(Draw(marks, cell, 1, 0, dc), CDRF_DODEFAULT) << "another column";
  EXPECT_EQ(Draw(marks, cell, 0, kMarked, dc), CDRF_DODEFAULT) << "a row without marks";
  EXPECT_EQ(MarkerPixels(dc, Cell(0)), 0);
  EXPECT_EQ(Draw(marks, cell, 1, kMarked, dc), CDRF_SKIPDEFAULT) << "a row with marks";
  const RECT marked = Cell(1);
  const int painted = MarkerPixels(dc, marked);
  EXPECT_GT(painted, 0);
  // Behind "hit" only: less than the cell's left half holds the marker.
  EXPECT_LT(painted, (marked.right - marked.left) * (marked.bottom - marked.top) / 2);
  EXPECT_EQ(Draw(marks, cell, 99, kMarked, dc), CDRF_DODEFAULT) << "a row that is not there";

  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
}  // namespace korvane
