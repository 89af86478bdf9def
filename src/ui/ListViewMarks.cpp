#include "ListViewMarks.h"

#include <algorithm>

#include "OwnedHandles.h"

namespace korvane::ui {
namespace {

// Black on a light yellow, on any window colours: readable on the window's
// background and apart from the selection's colour.
constexpr COLORREF kMarkBackground = RGB(0xFF, 0xE0, 0x66);
constexpr COLORREF kMarkText = RGB(0, 0, 0);

COLORREF Resolved(COLORREF colour, int systemColour) {
  return colour == CLR_NONE || colour == CLR_DEFAULT ? GetSysColor(systemColour) : colour;
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  const OwnedBrush brush(CreateSolidBrush(colour));
  FillRect(dc, &rect, brush.Get());
}

void DrawPart(HDC dc, std::string_view text, const RECT& cell, int x, COLORREF textColour,
              const COLORREF* background) {
  const int width = TextWidth(dc, text);
  RECT part{x, cell.top, std::min<LONG>(x + width, cell.right), cell.bottom};
  if (part.left >= part.right) return;
  if (background) Fill(dc, part, *background);
  SetTextColor(dc, textColour);
  DrawTextA(dc, text.data(), static_cast<int>(text.size()), &part,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
}

}  // namespace

void ListViewMarks::Set(ListViewControl list, int column, TextMarkFinder finder) {
  column_ = column;
  finder_ = std::move(finder);
  InvalidateRect(list.Handle(), nullptr, TRUE);
}

LRESULT ListViewMarks::CustomDraw(ListViewControl list, const NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return finder_ ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      return draw.iSubItem == column_ && DrawMarkedCell(list, draw) ? CDRF_SKIPDEFAULT
                                                                    : CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

// A cell without marks is left to the list, drawn as ever; one with marks is
// drawn here as the list draws a sub-item (same place, same cut with an
// ellipsis), with the marked parts on the marker colour.
bool ListViewMarks::DrawMarkedCell(ListViewControl list, const NMLVCUSTOMDRAW& draw) {
  const size_t row = draw.nmcd.dwItemSpec;
  if (!finder_ || row >= rows_.Count() || column_ < 1) return false;
  Cell cell{draw.nmcd.hdc, {}, 0, rows_.SubItem(row, column_ - 1), {}, {}};
  finder_(cell.text, rows_.Tag(row), marks_);
  if (marks_.empty() || !list.SubItemRect(row, draw.iSubItem, cell.bounds)) return false;
  cell.textColour = Resolved(draw.clrText, COLOR_WINDOWTEXT);
  Fill(cell.dc, cell.bounds, Resolved(list.TextBackground(), COLOR_WINDOW));
  const int saved = SaveDC(cell.dc);
  IntersectClipRect(cell.dc, cell.bounds.left, cell.bounds.top, cell.bounds.right,
                    cell.bounds.bottom);
  SetBkMode(cell.dc, TRANSPARENT);
  cell.left = cell.bounds.left + kCellTextPadding;
  cell.layout =
      LayOutCellText(cell.dc, cell.text, cell.bounds.right - kCellTextPadding - cell.left);
  DrawText(cell);
  RestoreDC(cell.dc, saved);
  return true;
}

// The text's parts in turn, marked or not, up to the cut; a mark beyond the
// cut marks the ellipsis, which the cell's tip then explains.
void ListViewMarks::DrawText(const Cell& cell) const {
  size_t at = 0;
  const auto drawUpTo = [&](size_t end, bool marked) {
    end = std::min(end, cell.layout.shown);
    if (at >= end) return;
    const int x = cell.left + TextWidth(cell.dc, cell.text.substr(0, at));
    DrawPart(cell.dc, cell.text.substr(at, end - at), cell.bounds, x,
             marked ? kMarkText : cell.textColour, marked ? &kMarkBackground : nullptr);
    at = end;
  };
  for (const MarkRange& mark : marks_) {
    drawUpTo(mark.Begin, false);
    drawUpTo(mark.End, true);
  }
  drawUpTo(cell.layout.shown, false);
  if (!cell.layout.cut) return;
  const bool markBeyond = marks_.back().End > cell.layout.shown;
  DrawPart(cell.dc, "...", cell.bounds, cell.left + cell.layout.ellipsisX,
           markBeyond ? kMarkText : cell.textColour, markBeyond ? &kMarkBackground : nullptr);
}

}  // namespace korvane::ui
