// The base of every control wrapper: a thin, non-owning view of one child
// window. The form creates the windows and destroys them with itself.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace korvane::ui {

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
  std::string Text() const;
  void SetText(std::string_view text);

  // Position within the parent's client area, in pixels.
  RECT BoundsRect() const;

  // Notifications the parent receives for this control (WM_COMMAND codes and
  // WM_NOTIFY headers); the form routes them here.
  virtual void Command(WORD /*code*/) {}
  virtual LRESULT Notify(const NMHDR& /*header*/) { return 0; }
  // The form takes input again after it was disabled.
  virtual void FormEnabled() {}

 protected:
  friend class TForm;
  HWND handle_ = nullptr;
  std::string name_;
};

// Reads any window's text through WM_GETTEXT, whatever its length.
std::string WindowText(HWND window);

}  // namespace korvane::ui
