#include "Application.h"

#include <commctrl.h>
#include <ole2.h>

#include "Forms.h"
#include "engine/MessageText.h"
#include "platform/Platform.h"

namespace korvane::ui {

TApplication Application;

void TApplication::Initialize() {
  // The shell's folder browser needs COM on this thread.
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

int TApplication::Run() {
  if (mainForm_ == nullptr) return 0;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  int show = SW_SHOWNORMAL;
  if (startup.dwFlags & STARTF_USESHOWWINDOW) {
    if (startup.wShowWindow == SW_SHOWMAXIMIZED) show = SW_SHOWMAXIMIZED;
    if (startup.wShowWindow == SW_SHOWMINNOACTIVE) show = SW_SHOWMINNOACTIVE;
  }
  mainForm_->Show(show);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) HandleMessage(message);
  return 0;
}

void TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // the loop still has to see it
      return;
    }
    HandleMessage(message);
  }
}

void TApplication::HandleMessage(MSG& message) {
  if (IsDialogKey(message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

// Tab, arrows, mnemonics, Enter and Esc as in a dialog. Enter and Esc are left
// to the control when a modifier is held or a drop-down list is open, so that
// they only close the list then.
bool TApplication::IsDialogKey(MSG& message) {
  TForm* form = TForm::FromHandle(GetAncestor(message.hwnd, GA_ROOT));
  if (form == nullptr) return false;
  const bool keyMessage =
      message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR;
  if (keyMessage && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE)) {
    const bool modifier =
        (GetKeyState(VK_SHIFT) | GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU)) < 0;
    if (modifier || form->AnyDroppedDown()) return false;
  }
  const HWND window = form->Handle();
  if (!IsDialogMessageA(window, &message)) return false;
  // Moving the focus with Tab hands the default style back to the button
  // named by DM_GETDEFID, also when the focus lands on another push button;
  // give it to the focused one again, so that Enter presses that one.
  if (TForm* still = TForm::FromHandle(window)) still->UpdateDefaultFrame();
  return true;
}

void TApplication::ShowException(const std::exception& error) {
  ShowErrorMessage(error.what());
}

void TApplication::ShowErrorMessage(const std::string& message) {
  const std::string text = WithClosingPeriod(message, AnsiCodePage());
  const HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
  MessageBoxA(owner && IsWindow(owner) ? owner : nullptr, text.c_str(), title_.c_str(),
              MB_OK | MB_ICONSTOP);
}

}  // namespace korvane::ui
