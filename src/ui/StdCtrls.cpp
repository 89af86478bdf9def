#include "StdCtrls.h"

#include "Exceptions.h"
#include "UiTexts.h"

namespace korvane::ui {
namespace {

void CheckInserted(LRESULT result) {
  if (result == CB_ERR || result == CB_ERRSPACE) throw EStringListError(kCannotInsert);
}

}  // namespace

void TButton::Click() {
  if (Enabled() && OnClick) OnClick(this);
}

void TButton::Command(WORD code) {
  if (code == BN_CLICKED) Click();
}

bool TCheckBox::Checked() const {
  return SendMessageA(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
  SendMessageA(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int TComboBoxStrings::Count() const {
  return static_cast<int>(SendMessageA(box_.Handle(), CB_GETCOUNT, 0, 0));
}

std::string TComboBoxStrings::Strings(int index) const {
  const LRESULT length = SendMessageA(box_.Handle(), CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT copied =
      SendMessageA(box_.Handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

void TComboBoxStrings::Insert(int index, std::string_view text) {
  const std::string terminated(text);
  CheckInserted(SendMessageA(box_.Handle(), CB_INSERTSTRING, index,
                             reinterpret_cast<LPARAM>(terminated.c_str())));
}

void TComboBoxStrings::Add(std::string_view text) {
  const std::string terminated(text);
  CheckInserted(
      SendMessageA(box_.Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(terminated.c_str())));
}

void TComboBoxStrings::Delete(int index) {
  SendMessageA(box_.Handle(), CB_DELETESTRING, index, 0);
}

void TComboBoxStrings::Clear() {
  // Emptying the list empties the edit field too; put its text back.
  const std::string text = box_.Text();
  SendMessageA(box_.Handle(), CB_RESETCONTENT, 0, 0);
  SendMessageA(box_.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool TComboBox::DroppedDown() const {
  return SendMessageA(handle_, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

void TComboBox::Command(WORD code) {
  if (code == CBN_SELCHANGE) {
    // The edit field takes the picked entry's text only after this
    // notification; give it the text first, so that OnChange sees it.
    const LRESULT picked = SendMessageA(handle_, CB_GETCURSEL, 0, 0);
    if (picked == CB_ERR) return;
    const std::string text = Items().Strings(static_cast<int>(picked));
    SendMessageA(handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (OnChange) OnChange(this);
  } else if (code == CBN_EDITCHANGE) {
    if (OnChange) OnChange(this);
  }
}

}  // namespace korvane::ui
