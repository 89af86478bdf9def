// Labels, panels, push buttons, check boxes and editable combo boxes.
#pragma once

#include "Control.h"
#include "Strings.h"

namespace korvane::ui {

class TLabel : public TControl {};

// A plain container: no caption, no bevel. Its children's notifications go on
// to the form.
class TPanel : public TControl {};

class TButton : public TControl {
 public:
  TNotifyEvent OnClick;
  bool Default = false;  // pressed by Enter when no other push button has the focus
  bool Cancel = false;   // pressed by Esc

  // Presses the button as a click does: runs OnClick if the button is enabled.
  void Click();
  void Command(WORD code) override;
};

class TCheckBox : public TControl {
 public:
  bool Checked() const;
  void SetChecked(bool checked);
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
  TComboBox() : items_(*this) {}
  TNotifyEvent OnChange;
  TStrings& Items() { return items_; }
  bool DroppedDown() const;
  void Command(WORD code) override;

 private:
  TComboBoxStrings items_;
};

}  // namespace korvane::ui
