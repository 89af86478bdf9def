// Labels, panels, push buttons, check boxes and editable combo boxes.
#pragma once

#include "Control.h"
#include "Strings.h"

namespace korvane::ui {

class TLabel : public TControl {
 public:
  static constexpr WindowKind kWindow{"STATIC", SS_LEFT | SS_NOPREFIX, 0};
};

// A plain container: no caption, no bevel. Its children's notifications go on
// to the form.
class TPanel : public TControl {
 public:
  static constexpr WindowKind kWindow{"KorvanePanel", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};

 protected:
  void SetUp(const Building& building) override;
};

class TButton : public TControl {
 public:
  // BS_NOTIFY: the form hears of focus changes, to move the default frame.
  static constexpr WindowKind kWindow{"BUTTON", BS_PUSHBUTTON | BS_NOTIFY, 0};

  TNotifyEvent OnClick;
  bool Default = false;  // pressed by Enter when no other push button has the focus
  bool Cancel = false;   // pressed by Esc

  // Presses the button as a click does: runs OnClick if the button is enabled.
  void Click() {
    if (Enabled() && OnClick) OnClick(this);
  }
  void Command(WORD code) override {
    if (code == BN_CLICKED) Click();
  }
  // Wears the default frame (the default push button's style) or not.
  void SetDefaultFrame(bool framed);

 protected:
  void SetUp(const Building& building) override;
};

class TCheckBox : public TControl {
 public:
  static constexpr WindowKind kWindow{"BUTTON", BS_AUTOCHECKBOX, 0};

  bool Checked() const { return Send(handle_, BM_GETCHECK) == BST_CHECKED; }
  void SetChecked(bool checked) {
    Send(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
  }

 protected:
  void SetUp(const Building& building) override;
};

// The list of a combo box.
class TComboBoxStrings final : public TStrings {
 public:
  explicit TComboBoxStrings(const TControl& box) : box_(box) {}
  int Count() const override { return static_cast<int>(Send(box_.Handle(), CB_GETCOUNT)); }
  std::string Strings(int index) const override;
  void Insert(int index, std::string_view text) override {
    CheckInserted(Send(box_.Handle(), CB_INSERTSTRING, index, std::string(text).c_str()));
  }
  void Add(std::string_view text) override {
    CheckInserted(Send(box_.Handle(), CB_ADDSTRING, 0, std::string(text).c_str()));
  }
  void Delete(int index) override { Send(box_.Handle(), CB_DELETESTRING, index); }
  // Removes every entry; the box's edit text stays as it was.
  void Clear() override;

 private:
  // Throws when the list could not take an entry.
  static void CheckInserted(LRESULT result);

  const TControl& box_;
};

// An editable text with a drop-down list. OnChange runs for the user's edits
// and picks only, never for a text set from code.
class TComboBox : public TControl {
 public:
  static constexpr WindowKind kWindow{"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0};

  TComboBox() : items_(*this) {}
  TNotifyEvent OnChange;
  TStrings& Items() { return items_; }
  bool DroppedDown() const { return Send(handle_, CB_GETDROPPEDSTATE) != FALSE; }
  void Command(WORD code) override;

 protected:
  void SetUp(const Building& building) override;
  void Rescale(const Building& building, int previousDpi) override;

 private:
  void FitHeight(int height, int visibleEntries);
  // CB_[GS]ETITEMHEIGHT of the selection field rather than the entries.
  static constexpr WPARAM kSelectionField = static_cast<WPARAM>(-1);
  // The height of the list's entries, or with kSelectionField of the
  // selection field; CB_ERR when unknown.
  LRESULT ItemHeight(WPARAM which = 0) const { return Send(handle_, CB_GETITEMHEIGHT, which); }

  TComboBoxStrings items_;
};

}  // namespace korvane::ui
