// The base of every control wrapper: a thin, non-owning view of one child
// window. The form creates the windows and destroys them with itself; each
// wrapper sets up its own control and speaks its messages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "Messages.h"

namespace korvane::ui {

struct ControlDefinition;
struct FormDefinition;

// Pixels at 96 pixels per inch to pixels at `dpi`.
inline int Scaled(int pixels, int dpi) {
  return MulDiv(pixels, dpi, 96);
}

// What the set-up of a control may need of the form being built.
struct Building {
  const FormDefinition& form;
  const ControlDefinition& control;
  int dpi;
  int Scale(int pixels) const { return Scaled(pixels, dpi); }
};

// The window class a control is made of, and its styles besides WS_CHILD,
// WS_VISIBLE and WS_CLIPSIBLINGS (and WS_TABSTOP when it is in the tab order).
struct WindowKind {
  const char* className;
  DWORD style;
  DWORD exStyle;
};

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TControl : public TObject {
 public:
  HWND Handle() const { return handle_; }
  const std::string& Name() const { return name_; }

  bool Enabled() const { return IsWindowEnabled(handle_) != FALSE; }
  void SetEnabled(bool enabled) { EnableWindow(handle_, enabled ? TRUE : FALSE); }
  void SetFocus() { ::SetFocus(handle_); }

  // The window text, whole, in the ANSI code page.
  std::string Text() const { return WindowText(handle_); }
  void SetText(std::string_view text) {
    if (Text() != text) WriteWindowText(handle_, text);  // an equal text changes nothing at all
  }

  // Position within the parent's client area, in pixels.
  RECT BoundsRect() const;

  // Notifications the parent receives for this control (WM_COMMAND codes and
  // WM_NOTIFY headers); the form routes them here.
  virtual void Command(WORD /*code*/) {}
  virtual LRESULT Notify(const NMHDR& /*header*/) { return 0; }
  // The form takes input again after it was disabled.
  virtual void FormEnabled() {}

 protected:
  friend class ControlFactory;
  friend class TForm;  // rescales its controls
  // What is set once the window exists, from the control's definition.
  virtual void SetUp(const Building& /*building*/) {}
  // The form moved to a screen of another density: the control already has
  // the form's new font and its designed place at `building.dpi`; what it
  // sized itself at `previousDpi` follows.
  virtual void Rescale(const Building& /*building*/, int /*previousDpi*/) {}
  HWND handle_ = nullptr;
  std::string name_;
};

}  // namespace korvane::ui
