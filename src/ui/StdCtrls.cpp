#include "StdCtrls.h"

#include <commctrl.h>

#include "Exceptions.h"
#include "FormDefinition.h"
#include "Messages.h"
#include "TextCompare.h"
#include "UiTexts.h"

namespace korvane::ui {
namespace {

constexpr int kComboVisibleEntries = 8;

// Panels pass what their children report on to the form.
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return Send(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

void TPanel::SetUp(const Building&) {
  SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PanelProc));
}

void TButton::SetDefaultFrame(bool framed) {
  const LONG type = GetWindowLongA(handle_, GWL_STYLE) & BS_TYPEMASK;
  const LONG wanted = framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if (type != wanted) Send(handle_, BM_SETSTYLE, wanted | BS_NOTIFY, TRUE);
}

void TButton::SetUp(const Building& building) {
  Default = (building.control.flags & kDefaultButton) != 0;
  Cancel = (building.control.flags & kCancelButton) != 0;
}

void TCheckBox::SetUp(const Building& building) {
  SetChecked((building.control.flags & kChecked) != 0);
}

void TComboBoxStrings::CheckInserted(LRESULT result) {
  if (result == CB_ERR || result == CB_ERRSPACE) throw EStringListError(kCannotInsert);
}

// Read as UTF-16 and turned into the ANSI code page here, as the ANSI
// message would: Wine turns the ANSI message's answer through a fixed buffer
// of 512 characters and overruns its stack on a longer entry, and the search
// texts kept in the history may be longer.
std::string TComboBoxStrings::Strings(int index) const {
  const LRESULT length = SendMessageW(box_.Handle(), CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(box_.Handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  if (copied == CB_ERR) return {};
  text.resize(static_cast<size_t>(copied));
  return AnsiFromWide(text.c_str());
}

void TComboBoxStrings::Clear() {
  // Emptying the list empties the edit field too; put its text back.
  const std::string text = box_.Text();
  Send(box_.Handle(), CB_RESETCONTENT);
  WriteWindowText(box_.Handle(), text);
}

void TComboBox::Command(WORD code) {
  if (code == CBN_SELCHANGE) {
    // The edit field takes the picked entry's text only after this
    // notification; give it the text first, so that OnChange sees it.
    const LRESULT picked = Send(handle_, CB_GETCURSEL);
    if (picked == CB_ERR) return;
    WriteWindowText(handle_, Items().Strings(static_cast<int>(picked)));
    if (OnChange) OnChange(this);
  } else if (code == CBN_EDITCHANGE) {
    if (OnChange) OnChange(this);
  }
}

void TComboBox::SetUp(const Building& building) {
  Send(handle_, CB_LIMITTEXT);  // no limit
  FitHeight(building.Scale(building.control.height), kComboVisibleEntries);
}

// The entries' height came with the new font; the selection field keeps the
// height it was set to until set again.
void TComboBox::Rescale(const Building& building, int) {
  FitHeight(building.Scale(building.control.height), kComboVisibleEntries);
}

// The closed box is as high as its selection field and the frame around it;
// the field's height follows the font unless set. Set it so that the box has
// the designed height whatever the font's metrics and the system's frame.
// The drop-down list shows `visibleEntries` at most: common controls 6 take
// the count, older combo boxes the height of the dropped box.
void TComboBox::FitHeight(int height, int visibleEntries) {
  const int entryHeight = static_cast<int>(ItemHeight());
  RECT bounds;
  GetWindowRect(handle_, &bounds);
  SetWindowPos(handle_, nullptr, 0, 0, bounds.right - bounds.left,
               height + visibleEntries * entryHeight + 2 * GetSystemMetrics(SM_CYEDGE),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Send(handle_, CB_SETMINVISIBLE, visibleEntries);
  // Some systems read back another value than they were given; steer by
  // the value asked for and the height it gave.
  LRESULT requested = ItemHeight(kSelectionField);
  for (int attempt = 0; attempt < 4 && requested != CB_ERR; ++attempt) {
    GetWindowRect(handle_, &bounds);
    const int missing = height - (bounds.bottom - bounds.top);
    if (missing == 0 || requested + missing < 1) break;
    requested += missing;
    Send(handle_, CB_SETITEMHEIGHT, kSelectionField, requested);
  }
}

}  // namespace korvane::ui
