#include "DialogKeyboard.h"

#include <algorithm>
#include <utility>

namespace korvane::ui {

void DialogKeyboard::Attach(HWND form, std::vector<TButton*> buttons, std::vector<TComboBox*> boxes,
                            int defaultId) {
  form_ = form;
  buttons_ = std::move(buttons);
  boxes_ = std::move(boxes);
  defaultId_ = defaultId;
}

LRESULT DialogKeyboard::DefaultId() const {
  return defaultId_ != 0 ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0;
}

void DialogKeyboard::SetDefaultId(int id) {
  defaultId_ = id;
  UpdateDefaultFrame();
}

void DialogKeyboard::UpdateDefaultFrame() {
  const HWND focus = GetFocus();
  const auto focused = std::find_if(buttons_.begin(), buttons_.end(), [&](TButton* button) {
    return focus != nullptr && button->Handle() == focus;
  });
  MarkDefault(focused == buttons_.end() ? nullptr : *focused);
}

// As in a dialog: the focused push button is the one Enter presses and wears
// the default frame; without a focused push button, the default button does.
// The dialog keyboard handling presses the focused button only while it has
// the default style, so the style is the state that counts.
void DialogKeyboard::MarkDefault(TButton* focused) {
  for (TButton* button : buttons_) {
    button->SetDefaultFrame(focused ? button == focused
                                    : GetDlgCtrlID(button->Handle()) == defaultId_);
  }
}

void DialogKeyboard::PressCancel() {
  for (TButton* button : buttons_) {
    if (button->Cancel && IsWindowVisible(button->Handle()) && button->Enabled()) {
      button->Click();
      return;
    }
  }
}

bool DialogKeyboard::AnyDroppedDown() const {
  return std::any_of(boxes_.begin(), boxes_.end(),
                     [](const TComboBox* box) { return box->DroppedDown(); });
}

// Enter and Esc are left to the control when a modifier is held or a
// drop-down list is open, so that they only close the list then.
bool DialogKeyboard::PreTranslateMessage(MSG& message) {
  if (form_ == nullptr || (message.hwnd != form_ && !IsChild(form_, message.hwnd))) {
    return false;
  }
  const bool keyMessage =
      message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR;
  if (keyMessage && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE)) {
    const bool modifier =
        (GetKeyState(VK_SHIFT) | GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU)) < 0;
    if (modifier || AnyDroppedDown()) return false;
  }
  const HWND window = form_;
  if (!IsDialogMessageA(window, &message)) return false;
  // Moving the focus with Tab hands the default style back to the button
  // named by DM_GETDEFID, also when the focus lands on another push button;
  // give it to the focused one again, so that Enter presses that one.
  if (IsWindow(window)) UpdateDefaultFrame();
  return true;
}

}  // namespace korvane::ui
