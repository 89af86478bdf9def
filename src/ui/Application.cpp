/*
 * Runs the message loop and shows errors for the user interface. Run hands each message to
 * HandleMessage, which dispatches only what no filter has taken. Both work on the state of one
 * global object, whose main window must be set before Run, or it returns at once.
 */
#include "Application.h"

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>

namespace korvane::ui {

TApplication Application;

void TApplication::Initialize() {
  // The shell's folder browser needs COM on this thread.
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

int TApplication::StartupShowCommand() const {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  // wShowWindow counts only with this flag; a value other than the two below, such as SW_HIDE,
  // gives a normal window.
  if (startup.dwFlags & STARTF_USESHOWWINDOW) {
    if (startup.wShowWindow == SW_SHOWMAXIMIZED) return SW_SHOWMAXIMIZED;
    if (startup.wShowWindow == SW_SHOWMINNOACTIVE) return SW_SHOWMINNOACTIVE;
  }
  return SW_SHOWNORMAL;
}

int TApplication::Run() {
  if (mainWindow_ == nullptr) return 0;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) HandleMessage(message);
  return 0;
}

void TApplication::HandleMessage(MSG& message) {
  // By index, with the size read anew: a filter may add or remove filters during the call, which
  // would invalidate an iterator.
  for (size_t i = 0; i < filters_.size(); ++i) {
    if (filters_[i]->PreTranslateMessage(message)) return;
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

void TApplication::AddMessageFilter(TMessageFilter* filter) {
  // Kept as a plain pointer, so a filter must be removed before it is destroyed.
  filters_.push_back(filter);
}

void TApplication::RemoveMessageFilter(TMessageFilter* filter) {
  filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end());
}

void TApplication::HandleException(const std::exception& error) {
  if (OnException) {
    OnException(error);
  } else {
    ShowErrorMessage(error.what());
  }
}

void TApplication::ShowErrorMessage(const std::string& text) {
  // The box would fail with a destroyed window as its owner, so it then gets none.
  const HWND owner = mainWindow_ && IsWindow(mainWindow_) ? mainWindow_ : nullptr;
  MessageBoxA(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

}  // namespace korvane::ui
