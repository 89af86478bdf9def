// The result list's marked text: the parts of a cell's text that the list's
// owner names are drawn on the marker colour. The list asks only for the
// cells it paints, so the cost follows the rows on screen, never the rows held.
#include <algorithm>

#include "CellText.h"
#include "ComCtrls.h"
#include "Messages.h"
#include "UniqueHandle.h"

namespace korvane::ui {
namespace {

// Black on a light yellow, on any window colours: readable on the window's
// background and apart from the selection's colour.
constexpr COLORREF kMarkBackground = RGB(0xFF, 0xE0, 0x66);
constexpr COLORREF kMarkText = RGB(0, 0, 0);

COLORREF Resolved(COLORREF colour, int systemColour) {
  return colour == CLR_NONE || colour == CLR_DEFAULT ? GetSysColor(systemColour) : colour;
}

void DrawPart(HDC dc, std::string_view text, const RECT& cell, int x, COLORREF textColour,
              const COLORREF* background) {
  const int width = TextWidth(dc, text);
  RECT part{x, cell.top, std::min<LONG>(x + width, cell.right), cell.bottom};
  if (part.left >= part.right) return;
  if (background) {
    const OwnedBrush brush(CreateSolidBrush(*background));
    FillRect(dc, &part, brush.Get());
  }
  SetTextColor(dc, textColour);
  DrawTextA(dc, text.data(), static_cast<int>(text.size()), &part,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
}

}  // namespace

void TListView::SetTextMarks(int column, TextMarkFinder finder) {
  markedColumn_ = column;
  markFinder_ = std::move(finder);
  InvalidateRect(handle_, nullptr, TRUE);
}

LRESULT TListView::CustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return markFinder_ ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      return draw.iSubItem == markedColumn_ && DrawMarkedCell(draw) ? CDRF_SKIPDEFAULT
                                                                    : CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

// A cell without marks is left to the list, drawn as ever; one with marks is
// drawn here as the list draws a sub-item (same place, same cut with an
// ellipsis), with the marked parts on the marker colour. A mark beyond the
// cut marks the ellipsis, which the cell's tip then explains.
bool TListView::DrawMarkedCell(const NMLVCUSTOMDRAW& draw) {
  const size_t row = draw.nmcd.dwItemSpec;
  if (!markFinder_ || row >= rows_.Count() || markedColumn_ < 1) return false;
  const std::string_view text = rows_.SubItem(row, markedColumn_ - 1);
  markFinder_(text, rows_.Tag(row), marks_);
  if (marks_.empty()) return false;
  RECT cell;
  if (!SubItemRect(row, draw.iSubItem, cell)) return false;

  HDC dc = draw.nmcd.hdc;
  const COLORREF textColour = Resolved(draw.clrText, COLOR_WINDOWTEXT);
  const COLORREF background =
      Resolved(static_cast<COLORREF>(Send(handle_, LVM_GETTEXTBKCOLOR)), COLOR_WINDOW);
  const OwnedBrush brush(CreateSolidBrush(background));
  FillRect(dc, &cell, brush.Get());

  const int saved = SaveDC(dc);
  IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
  SetBkMode(dc, TRANSPARENT);
  const int left = cell.left + kCellTextPadding;
  const CellTextLayout layout = LayOutCellText(dc, text, cell.right - kCellTextPadding - left);
  size_t at = 0;
  const auto drawUpTo = [&](size_t end, bool marked) {
    end = std::min(end, layout.shown);
    if (at >= end) return;
    const int x = left + TextWidth(dc, text.substr(0, at));
    DrawPart(dc, text.substr(at, end - at), cell, x, marked ? kMarkText : textColour,
             marked ? &kMarkBackground : nullptr);
    at = end;
  };
  for (const TextRange& mark : marks_) {
    drawUpTo(mark.begin, false);
    drawUpTo(mark.end, true);
  }
  drawUpTo(layout.shown, false);
  if (layout.cut) {
    const bool markBeyond = marks_.back().end > layout.shown;
    DrawPart(dc, "...", cell, left + layout.ellipsisX, markBeyond ? kMarkText : textColour,
             markBeyond ? &kMarkBackground : nullptr);
  }
  RestoreDC(dc, saved);
  return true;
}

}  // namespace korvane::ui
