#include "RunScope.h"

#include "ui/Screen.h"

namespace korvane {

RunScope::RunScope(HWND window, RunScope*& current)
    : window_(window), focus_(GetFocus()), current_(current) {
  ui::Screen.SetCursor(ui::crHourGlass);
  EnableWindow(window_, FALSE);
  current_ = this;
}

RunScope::~RunScope() {
  search_.reset();
  // Before the window takes input again: the focus coming back is no input
  // to refuse.
  current_ = nullptr;
  EnableWindow(window_, TRUE);
  if (focus_ && IsWindow(focus_) && GetActiveWindow() == window_) SetFocus(focus_);
  ui::Screen.SetCursor(ui::crDefault);
  if (closeWhenOver_) PostMessageA(window_, WM_CLOSE, 0, 0);
}

}  // namespace korvane
