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
  void Click();
  void Command(WORD code) override;
  // Wears the default frame (the default push button's style) or not.
  void SetDefaultFrame(bool framed);

 protected:
  void SetUp(const Building& building) override;
};

class TCheckBox : public TControl {
 public:
  static constexpr WindowKind kWindow{"BUTTON", BS_AUTOCHECKBOX, 0};

  bool Checked() const;
  void SetChecked(bool checked);

 protected:
  void SetUp(const Building& building) override;
};

// The list of a combo box.
class TComboBoxStrings final : public TStrings {
 public:
  explicit TComboBoxStrings(const TControl& box) : box_(box) {}
  int Count() const override;
  std::string Strings(int index) const override;
  void Insert(int index, std::string_view text) override;
  void Add(std::string_view text) override;
  void Delete(int index) override;
  // Removes every entry; the box's edit text stays as it was.
  void Clear() override;

 private:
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
  bool DroppedDown() const;
  void Command(WORD code) override;

 protected:
  void SetUp(const Building& building) override;
  void Rescale(const Building& building, int previousDpi) override;

 private:
  void FitHeight(int height, int visibleEntries);

  TComboBoxStrings items_;
};

}  // namespace korvane::ui
