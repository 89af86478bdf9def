// The keyboard of a form as in a dialog: Tab, arrows, mnemonics, Enter on the
// focused or the default push button, Esc on the cancel button. It filters
// the application's messages through IsDialogMessage while it exists, and
// keeps the default frame on the button that Enter presses.
#pragma once

#include <windows.h>

#include <vector>

#include "Application.h"
#include "StdCtrls.h"

namespace korvane::ui {

class DialogKeyboard : private TMessageFilter {
 public:
  DialogKeyboard() { Application.AddMessageFilter(this); }
  ~DialogKeyboard() override { Application.RemoveMessageFilter(this); }
  DialogKeyboard(const DialogKeyboard&) = delete;
  DialogKeyboard& operator=(const DialogKeyboard&) = delete;

  // The form's window and its controls, once built; `defaultId` is the
  // default button's id (0: none).
  void Attach(HWND form, std::vector<TButton*> buttons, std::vector<TComboBox*> boxes,
              int defaultId);

  // DM_GETDEFID and DM_SETDEFID, as a dialog answers them.
  LRESULT DefaultId() const;
  void SetDefaultId(int id);

  // Gives the default frame to `focused`, or to the default button when no
  // push button has the focus (nullptr).
  void MarkDefault(TButton* focused);
  // Gives the default frame to the focused push button, if one is.
  void UpdateDefaultFrame();
  // Esc: clicks the first visible, enabled cancel button.
  void PressCancel();

 private:
  bool PreTranslateMessage(MSG& message) override;
  bool AnyDroppedDown() const;

  HWND form_ = nullptr;
  std::vector<TButton*> buttons_;
  std::vector<TComboBox*> boxes_;
  int defaultId_ = 0;
};

}  // namespace korvane::ui
