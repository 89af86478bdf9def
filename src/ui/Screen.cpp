/*
 * Keeps one cursor state for the application, which busy guards set and restore and ApplyCursor
 * reads on WM_SETCURSOR, and centres windows on the primary screen.
 */
#include "Screen.h"

#include <algorithm>

namespace korvane::ui {

TScreen Screen;

void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  ::SetCursor(LoadCursor(nullptr, cursor == crHourGlass ? IDC_WAIT : IDC_ARROW));
  // Let the window under the mouse choose its own cursor again.
  POINT where;
  if (cursor == crDefault && GetCursorPos(&where)) SetCursorPos(where.x, where.y);
}

// Guards nest: an inner one saves and restores crHourGlass, so the outermost brings back the
// earlier cursor.
TBusyCursor::TBusyCursor() : previous_(Screen.Cursor()) {
  Screen.SetCursor(crHourGlass);
}

TBusyCursor::~TBusyCursor() {
  Screen.SetCursor(previous_);
}

void CentreOnScreen(HWND window, SIZE size, UINT flags) {
  const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(size.cx)) / 2);
  // A window 1200 high on a 1080 screen gives -60, raised to 0 to keep its top visible.
  const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(size.cy)) / 2);
  SetWindowPos(window, nullptr, left, top, size.cx, size.cy, flags | SWP_NOZORDER);
}

bool TScreen::ApplyCursor() const {
  if (cursor_ == crDefault) return false;
  ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
  return true;
}

}  // namespace korvane::ui
