// The result list's marked text: the parts of a cell's text that the list's
// owner names are drawn on the marker colour. The list asks only for the
// cells it paints, so the cost follows the rows on screen, never the rows held.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "CellText.h"
#include "ListViewControl.h"
#include "RowStore.h"
#include "text/MarkRange.h"

namespace korvane::ui {

// Fills `marks` with the parts of a row's text to draw marked, in order and
// apart, each whole characters; `tag` is what the row was added with.
using TextMarkFinder =
    std::function<void(std::string_view text, uint8_t tag, std::vector<MarkRange>& marks)>;

class ListViewMarks {
 public:
  explicit ListViewMarks(const RowStore& rows) : rows_(rows) {}

  // The parts of column `column`'s texts that `finder` names are drawn
  // marked; it is asked only for the cells being painted.
  void Set(ListViewControl list, int column, TextMarkFinder finder);
  // NM_CUSTOMDRAW of the list.
  LRESULT CustomDraw(ListViewControl list, const NMLVCUSTOMDRAW& draw);

 private:
  // Where and how one cell is drawn.
  struct Cell {
    HDC dc;
    RECT bounds;
    int left;  // where the text starts
    std::string_view text;
    CellTextLayout layout;
    COLORREF textColour;
  };
  bool DrawMarkedCell(ListViewControl list, const NMLVCUSTOMDRAW& draw);
  void DrawText(const Cell& cell) const;

  const RowStore& rows_;
  int column_ = -1;
  TextMarkFinder finder_;
  std::vector<MarkRange> marks_;  // of the cell being drawn
};

}  // namespace korvane::ui
