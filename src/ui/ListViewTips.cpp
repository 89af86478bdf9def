// The result list's tips: resting the mouse on a cell of the tipped column
// whose text the list cuts shows the whole text beside the cell, in lines of
// at most half the screen's width. The tip is a tracking tooltip shown and
// hidden here, so when it appears does not depend on the control's own timing.
#include <windowsx.h>

#include <algorithm>

#include "CellText.h"
#include "ComCtrls.h"
#include "Messages.h"
#include "UniqueHandle.h"

namespace korvane::ui {
namespace {

constexpr UINT_PTR kTipTimer = 0x4B48;

// Puts a line break wherever the next character would make a line wider
// than `width`; the text holds no line break of its own.
std::string Wrapped(HDC dc, std::string_view text, int width) {
  std::string lines;
  size_t lineStart = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t next = NextCharacter(text, at);
    if (at > lineStart && TextWidth(dc, text.substr(lineStart, next - lineStart)) > width) {
      lines.append(text.substr(lineStart, at - lineStart)).append("\r\n");
      lineStart = at;
    }
    at = next;
  }
  return lines.append(text.substr(lineStart));
}

}  // namespace

void TListView::SetFullTextTips(int column) {
  tipColumn_ = column;
  if (tip_) return;
  tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                         WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, nullptr, nullptr);
  if (!tip_) return;
  SetFont(tip_, FontOf(handle_));
  TOOLINFOA tool = TipTool(const_cast<char*>(""));
  Send(tip_, TTM_ADDTOOLA, 0, &tool);
}

TOOLINFOA TListView::TipTool(char* text) const {
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = handle_;
  tool.uId = reinterpret_cast<UINT_PTR>(handle_);
  tool.lpszText = text;
  return tool;
}

// Sees the mouse's moves, rests and leaving, and whatever moves the rows
// under it; lets every message but the tip's timer go on to the control.
bool TListView::WatchForTip(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tip_) return false;
  switch (message) {
    case WM_MOUSEMOVE: {
      const Cell cell = CellAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (!tipLeaveTracked_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
        tipLeaveTracked_ = TrackMouseEvent(&track) != FALSE;
      }
      if (cell.row == tipCell_.row && cell.column == tipCell_.column) return false;
      HideTip();
      tipCell_ = cell;
      if (cell.row >= 0 && cell.column == tipColumn_) {
        UINT rest = 400;
        SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &rest, 0);
        SetTimer(handle_, kTipTimer, rest, nullptr);
      }
      return false;
    }
    case WM_SETFONT:
      // The form gives the list a new font at each density and deletes the
      // old one: the tip follows, so it never draws with a deleted font.
      SetFont(tip_, reinterpret_cast<HFONT>(wParam));
      return false;
    case WM_TIMER:
      if (wParam != kTipTimer) return false;
      KillTimer(handle_, kTipTimer);
      ShowTip(tipCell_);
      return true;
    case WM_MOUSELEAVE:
      tipLeaveTracked_ = false;
      [[fallthrough]];
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KILLFOCUS:
      HideTip();
      tipCell_ = Cell{};
      return false;
    default:
      return false;
  }
}

TListView::Cell TListView::CellAt(POINT point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const LRESULT row = Send(handle_, LVM_SUBITEMHITTEST, 0, &hit);
  if (row < 0 || !(hit.flags & LVHT_ONITEM) || static_cast<size_t>(row) >= rows_.Count()) {
    return Cell{};
  }
  return Cell{static_cast<int>(row), hit.iSubItem};
}

// The tip shows when the cell's text is cut, below the cell, its first line
// where the cell's text begins.
void TListView::ShowTip(Cell cell) {
  if (cell.row < 0 || cell.column != tipColumn_ || tipColumn_ < 1) return;
  RECT bounds;
  if (!SubItemRect(static_cast<size_t>(cell.row), cell.column, bounds)) return;
  const std::string_view text = rows_.SubItem(static_cast<size_t>(cell.row), cell.column - 1);
  // The list's DC with its font, for measuring.
  const OwnedWindowDC measuring = DCOfWindow(handle_);
  const HDC dc = measuring.Get().dc;
  const SelectedObject font = SelectInto(dc, FontOf(handle_));
  const int room = bounds.right - bounds.left - 2 * kCellTextPadding;
  if (TextWidth(dc, text) <= room) return;
  const int lineWidth = std::max(GetSystemMetrics(SM_CXSCREEN) / 2, room);
  tipText_ = Wrapped(dc, text, lineWidth);
  // Room for the tip's own margins, so that it breaks no line again.
  Send(tip_, TTM_SETMAXTIPWIDTH, 0, lineWidth + 4 * kCellTextPadding);
  TOOLINFOA tool = TipTool(tipText_.data());
  Send(tip_, TTM_UPDATETIPTEXTA, 0, &tool);
  POINT at{bounds.left + kCellTextPadding, bounds.bottom};
  ClientToScreen(handle_, &at);
  Send(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  TrackTip(true, tool);
}

void TListView::HideTip() {
  if (!tip_) return;
  KillTimer(handle_, kTipTimer);
  TOOLINFOA tool = TipTool(nullptr);
  TrackTip(false, tool);
}

}  // namespace korvane::ui
