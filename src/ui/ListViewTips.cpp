#include "ListViewTips.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "CellText.h"
#include "OwnedHandles.h"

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

// The mouse leaves, or the rows under it move, or the user acts.
bool EndsTheRest(UINT message) {
  switch (message) {
    case WM_MOUSELEAVE:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KILLFOCUS:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ListViewTips::Set(ListViewControl list, int column) {
  column_ = column;
  if (tip_) return;
  tip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                         WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, list.Handle(), nullptr, nullptr, nullptr);
  if (!tip_) return;
  SetFont(tip_, FontOf(list.Handle()));
  TOOLINFOA tool = Tool(list, const_cast<char*>(""));
  Send(tip_, TTM_ADDTOOLA, 0, &tool);
}

TOOLINFOA ListViewTips::Tool(ListViewControl list, char* text) {
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = list.Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(list.Handle());
  tool.lpszText = text;
  return tool;
}

// Lets every message but the tip's timer go on to the control.
bool ListViewTips::Watch(ListViewControl list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tip_) return false;
  if (message == WM_MOUSELEAVE) leaveTracked_ = false;
  if (EndsTheRest(message)) {
    Hide(list);
    cell_ = Cell{};
    return false;
  }
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return false;
    case WM_SETFONT:
      // The form gives the list a new font at each density and deletes the
      // old one: the tip follows, so it never draws with a deleted font.
      SetFont(tip_, reinterpret_cast<HFONT>(wParam));
      return false;
    case WM_TIMER:
      if (wParam != kTipTimer) return false;
      KillTimer(list.Handle(), kTipTimer);
      Show(list, cell_);
      return true;
    default:
      return false;
  }
}

// A move onto another cell hides the tip and, on a tipped cell, waits for
// the mouse to rest there.
void ListViewTips::OnMouseMove(ListViewControl list, POINT point) {
  TrackLeaving(list);
  const Cell cell = CellAt(list, point);
  if (cell == cell_) return;
  Hide(list);
  cell_ = cell;
  if (cell.row < 0 || cell.column != column_) return;
  UINT rest = 400;
  SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &rest, 0);
  SetTimer(list.Handle(), kTipTimer, rest, nullptr);
}

void ListViewTips::TrackLeaving(ListViewControl list) {
  if (leaveTracked_) return;
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, list.Handle(), 0};
  leaveTracked_ = TrackMouseEvent(&track) != FALSE;
}

ListViewTips::Cell ListViewTips::CellAt(ListViewControl list, POINT point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const LRESULT row = list.SubItemHitTest(hit);
  if (row < 0 || !(hit.flags & LVHT_ONITEM) || static_cast<size_t>(row) >= rows_.Count()) {
    return Cell{};
  }
  return Cell{static_cast<int>(row), hit.iSubItem};
}

// The tip shows when the cell's text is cut, below the cell, its first line
// where the cell's text begins.
void ListViewTips::Show(ListViewControl list, Cell cell) {
  if (cell.row < 0 || cell.column != column_ || column_ < 1) return;
  RECT bounds;
  if (!list.SubItemRect(static_cast<size_t>(cell.row), cell.column, bounds)) return;
  const std::string_view text = rows_.SubItem(static_cast<size_t>(cell.row), cell.column - 1);
  // The list's DC with its font, for measuring.
  const HWND window = list.Handle();
  const OwnedWindowDC measuring = DCOfWindow(window);
  const HDC dc = measuring.Get().dc;
  const SelectedObject font = SelectInto(dc, FontOf(window));
  const int room = bounds.right - bounds.left - 2 * kCellTextPadding;
  if (TextWidth(dc, text) <= room) return;
  const int lineWidth = std::max(GetSystemMetrics(SM_CXSCREEN) / 2, room);
  POINT at{bounds.left + kCellTextPadding, bounds.bottom};
  ClientToScreen(window, &at);
  ShowText(list, Wrapped(dc, text, lineWidth), lineWidth, at);
}

void ListViewTips::ShowText(ListViewControl list, std::string text, int lineWidth, POINT at) {
  text_ = std::move(text);
  // Room for the tip's own margins, so that it breaks no line again.
  Send(tip_, TTM_SETMAXTIPWIDTH, 0, lineWidth + 4 * kCellTextPadding);
  TOOLINFOA tool = Tool(list, text_.data());
  Send(tip_, TTM_UPDATETIPTEXTA, 0, &tool);
  Send(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  Track(true, tool);
}

void ListViewTips::Hide(ListViewControl list) {
  if (!tip_) return;
  KillTimer(list.Handle(), kTipTimer);
  TOOLINFOA tool = Tool(list, nullptr);
  Track(false, tool);
}

}  // namespace korvane::ui
