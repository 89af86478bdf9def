#include "Control.h"

#include "Messages.h"

namespace korvane::ui {

std::string WindowText(HWND window) {
  const LRESULT length = Send(window, WM_GETTEXTLENGTH);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT copied = Send(window, WM_GETTEXT, text.size(), text.data());
  text.resize(static_cast<size_t>(copied));
  return text;
}

std::string TControl::Text() const {
  return WindowText(handle_);
}

void TControl::SetText(std::string_view text) {
  if (Text() == text) return;  // an equal text changes nothing at all
  const std::string terminated(text);
  Send(handle_, WM_SETTEXT, 0, terminated.c_str());
}

RECT TControl::BoundsRect() const {
  RECT rect;
  GetWindowRect(handle_, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace korvane::ui
