/*
 * Shows a modal message whose size follows its text. ShowMessage picks the font and opens an empty
 * dialog; on WM_INITDIALOG the procedure creates the text and the button, measures the text and
 * sizes the dialog around both. The content lives on ShowMessage's stack and is passed by pointer,
 * which holds because the modal call returns only after the dialog has ended.
 */
#include "Dialogs.h"

#include <algorithm>
#include <string>

#include "Application.h"
#include "Messages.h"
#include "OwnedHandles.h"
#include "Screen.h"

namespace korvane::ui {
namespace {

constexpr int kTextId = 100;

struct MessageDialog {
  std::string text;
  HFONT font = nullptr;
};

// Sizes and places the text and the button once the dialog exists.
void LayOut(HWND dialog, const MessageDialog& message) {
  RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  TEXTMETRICA metrics;
  {
    const OwnedWindowDC dc = DCOfWindow(dialog);
    const SelectedObject font = SelectInto(dc.Get().dc, message.font);
    // Only measures: the rectangle's width is the wrapping limit, shrinks to a shorter text, and
    // the bottom grows with the lines. The prefix and edit-control flags match the static
    // control's styles, so that the text wraps on screen as it was measured.
    DrawTextA(dc.Get().dc, message.text.c_str(), static_cast<int>(message.text.size()), &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    GetTextMetricsA(dc.Get().dc, &metrics);
  }

  // All sizes follow the font's height. With a height of 16 and a text of 200 by 32, the margin is
  // 16 and the button 100 by 33; the client area is 232 by 113, with the button at 66, 64. The
  // three margins lie above the text, between text and button, and below the button.
  const int margin = metrics.tmHeight;
  const int buttonWidth = 75 * metrics.tmHeight / 12, buttonHeight = 25 * metrics.tmHeight / 12;
  const int clientWidth = std::max<int>(textRect.right, buttonWidth) + 2 * margin;
  const int clientHeight = textRect.bottom + buttonHeight + 3 * margin;

  const HWND text = GetDlgItem(dialog, kTextId);
  const HWND ok = GetDlgItem(dialog, IDOK);
  MoveWindow(text, margin, margin, textRect.right, textRect.bottom, FALSE);
  MoveWindow(ok, (clientWidth - buttonWidth) / 2, textRect.bottom + 2 * margin, buttonWidth,
             buttonHeight, FALSE);

  RECT outer{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&outer, GetWindowLongA(dialog, GWL_STYLE), FALSE,
                     GetWindowLongA(dialog, GWL_EXSTYLE));
  // Without SWP_NOSIZE this sets the size too; the template left it at zero.
  CentreOnScreen(dialog, SIZE{outer.right - outer.left, outer.bottom - outer.top}, 0);
}

// The dialog's caption, its text and its button, laid out; the focus on the button.
void FillIn(HWND dialog, const MessageDialog& content) {
  WriteWindowText(dialog, Application.Title());
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  const HWND text =
      CreateWindowExA(0, "STATIC", content.text.c_str(),
                      WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, 0, 0, 0,
                      dialog, reinterpret_cast<HMENU>(kTextId), instance, nullptr);
  const HWND ok =
      CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                      0, 0, 0, dialog, reinterpret_cast<HMENU>(IDOK), instance, nullptr);
  for (HWND control : {dialog, text, ok}) {
    SetFont(control, content.font);
  }
  LayOut(dialog, content);
  SetFocus(ok);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillIn(dialog, *reinterpret_cast<const MessageDialog*>(lParam));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      // Esc and the caption's close button arrive as IDCANCEL, Enter on the button as IDOK.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDOK);
      return TRUE;
    case WM_SETCURSOR:
      if (Screen.ApplyCursor()) {
        // A dialog procedure's return value only says that the message was handled; the answer
        // itself goes through DWLP_MSGRESULT.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowMessage(std::string_view text) {
  MessageDialog content{std::string(text), nullptr};
  const HWND owner = Application.MainWindow();
  // The font is borrowed from the main window or from the system's stock, so it is not deleted
  // here.
  content.font = owner ? FontOf(owner) : nullptr;
  if (content.font == nullptr) content.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

  // An empty template: the controls are made in WM_INITDIALOG, in ANSI. The
  // three empty strings (menu, class, title) follow the 18-byte header.
  static_assert(sizeof(DLGTEMPLATE) == 18);
  // Windows expects a template aligned to 4 bytes. The zeroed fields also mean no controls in the
  // template.
  struct alignas(4) {
    DLGTEMPLATE header;
    WORD menu, windowClass, title;
  } dialogTemplate{};
  dialogTemplate.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &dialogTemplate.header, owner, DialogProc,
                          reinterpret_cast<LPARAM>(&content));
}

}  // namespace korvane::ui
