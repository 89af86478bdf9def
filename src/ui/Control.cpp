/*
 * Converts a control's screen rectangle to the client coordinates of its parent.
 */
#include "Control.h"

namespace korvane::ui {

RECT TControl::BoundsRect() const {
  RECT rect;
  GetWindowRect(handle_, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace korvane::ui
