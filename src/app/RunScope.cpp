#include "RunScope.h"

#include "ui/Forms.h"
#include "ui/Screen.h"

namespace korvane {

RunScope::RunScope(ui::TForm& form, RunScope*& current)
    : form_(form), focus_(GetFocus()), current_(current) {
  ui::Screen.SetCursor(ui::crHourGlass);
  form_.SetEnabled(false);
  current_ = this;
}

RunScope::~RunScope() {
  search_.reset();
  // Before the window takes input again: the focus coming back is no input
  // to refuse.
  current_ = nullptr;
  form_.SetEnabled(true);
  if (focus_ && IsWindow(focus_) && GetActiveWindow() == form_.Handle()) SetFocus(focus_);
  ui::Screen.SetCursor(ui::crDefault);
  if (closeWhenOver_) form_.Close();
}

}  // namespace korvane
