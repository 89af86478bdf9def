// Sending a window message with parameters of their own types: numbers,
// flags, handles and pointers are turned into WPARAM and LPARAM here, once,
// so that each control's wrapper reads as one line per message.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace korvane::ui {

template <typename Param, typename T>
Param AsParam(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<Param>(value);
  } else {
    return static_cast<Param>(value);
  }
}

// Sends `message` to `window` and returns the answer.
template <typename W = WPARAM, typename L = LPARAM>
LRESULT Send(HWND window, UINT message, W wParam = 0, L lParam = 0) {
  return SendMessageA(window, message, AsParam<WPARAM>(wParam), AsParam<LPARAM>(lParam));
}

// The font a window draws its text with; set without redrawing, as a window
// under construction wants it.
inline void SetFont(HWND window, HFONT font) {
  Send(window, WM_SETFONT, font, FALSE);
}
inline HFONT FontOf(HWND window) {
  return reinterpret_cast<HFONT>(Send(window, WM_GETFONT));
}

// Any window's text, whole, in the ANSI code page, whatever its length.
inline std::string WindowText(HWND window) {
  const LRESULT length = Send(window, WM_GETTEXTLENGTH);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT copied = Send(window, WM_GETTEXT, text.size(), text.data());
  text.resize(static_cast<size_t>(copied));
  return text;
}
// Gives any window `text`, as it is, even when it already has it.
inline void WriteWindowText(HWND window, std::string_view text) {
  const std::string terminated(text);
  Send(window, WM_SETTEXT, 0, terminated.c_str());
}

}  // namespace korvane::ui
