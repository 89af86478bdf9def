#include "Screen.h"

#include <windows.h>

namespace korvane::ui {

TScreen Screen;

void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  ::SetCursor(LoadCursor(nullptr, cursor == crHourGlass ? IDC_WAIT : IDC_ARROW));
  // Let the window under the mouse choose its own cursor again.
  POINT where;
  if (cursor == crDefault && GetCursorPos(&where)) SetCursorPos(where.x, where.y);
}

TBusyCursor::TBusyCursor() : previous_(Screen.Cursor()) {
  Screen.SetCursor(crHourGlass);
}

TBusyCursor::~TBusyCursor() {
  Screen.SetCursor(previous_);
}

bool TScreen::ApplyCursor() const {
  if (cursor_ == crDefault) return false;
  ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
  return true;
}

}  // namespace korvane::ui
