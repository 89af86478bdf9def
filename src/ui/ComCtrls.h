// The result list (a virtual report-style list view: the parts that make it
// the result list, its rows, their marked text, the tip, typing in it and its
// command keys, each speaking to the control through the one wrapper of its
// messages, ListViewControl) and the status bar.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>

#include "Control.h"
#include "ListViewControl.h"
#include "ListViewKeys.h"
#include "ListViewMarks.h"
#include "ListViewRows.h"
#include "ListViewTips.h"
#include "ListViewTypeAhead.h"
#include "RowStore.h"

namespace korvane::ui {

// One row of a list view, read-only.
class TListItem {
 public:
  TListItem(const RowStore& rows, size_t index) : rows_(rows), index_(index) {}
  size_t Index() const { return index_; }
  std::string Caption() const { return std::string(rows_.Caption(index_)); }
  std::string SubItem(int index) const { return std::string(rows_.SubItem(index_, index)); }

 private:
  const RowStore& rows_;
  size_t index_;
};

// The rows of a list view: its rows part, shown by `list`, whose tip goes
// when they are cleared.
class TListItems {
 public:
  TListItems(const TControl& list, ListViewRows& rows, ListViewTips& tips)
      : list_(list), rows_(rows), tips_(tips) {}
  // Appends a row: its caption and the texts of its two further columns, and
  // a tag for the owner's text marks (see TListView::SetTextMarks).
  void Add(std::string_view caption, std::string_view first, std::string_view second,
           uint8_t tag = 0) {
    rows_.Add(Control(), caption, first, second, tag);
  }
  void Clear();
  size_t Count() const { return rows_.Store().Count(); }
  // Rows `first` to `last` (not included) as text, columns separated by tabs,
  // every row followed by `lineEnd`: its size, and writing it to `out`.
  size_t TextSize(size_t first, size_t last, std::string_view lineEnd) const {
    return rows_.Store().TextSize(first, last, lineEnd);
  }
  void WriteText(size_t first, size_t last, std::string_view lineEnd, char* out) const {
    rows_.Store().WriteText(first, last, lineEnd, out);
  }

 private:
  ListViewControl Control() const { return ListViewControl(list_.Handle()); }

  const TControl& list_;
  ListViewRows& rows_;
  ListViewTips& tips_;
};

class TListView : public TControl {
 public:
  static constexpr WindowKind kWindow{WC_LISTVIEWA,
                                      LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_NOSORTHEADER,
                                      WS_EX_CLIENTEDGE};

  TListView();
  ~TListView() override;
  TNotifyEvent OnDblClick;
  // The context menu is asked for: by the right mouse button (at the mouse),
  // by Shift+F10 or the menu key (at the selected row, or at the list's
  // corner without one). The point is in screen coordinates.
  std::function<void(TObject* sender, POINT screenPoint)> OnContextPopup;
  // Ctrl+C in the list.
  TNotifyEvent OnCopy;
  TListItems& Items() { return items_; }
  std::optional<TListItem> Selected() const;

  // The parts of column `column`'s texts that `finder` names are drawn
  // marked; it is asked only for the cells being painted.
  void SetTextMarks(int column, TextMarkFinder finder) {
    marks_.Set(Control(), column, std::move(finder));
  }
  // Resting the mouse on a cell of column `column` whose text does not fit
  // shows the whole text in a tip.
  void SetFullTextTips(int column) { tips_.Set(Control(), column); }

  LRESULT Notify(const NMHDR& header) override;
  void FormEnabled() override { rows_.SyncCount(Control()); }

  // The control's messages.
  ListViewControl Control() const { return ListViewControl(handle_); }

 protected:
  // The form's columns; from then on the control learns of appended rows by
  // itself (see ListViewRows).
  void SetUp(const Building& building) override;
  // The columns' widths: a width as designed becomes the designed width at
  // the new density, one the user dragged keeps its size on the screen.
  void Rescale(const Building& building, int previousDpi) override;

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  // The parts' share of the control's messages; true when one took it.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The events a command of the keys asks for; true when it was one.
  bool RunCommand(const ListCommand& command);
  void Unsubclass();
  void AddColumn(const char* caption, int width);

  int columnCount_ = 0;
  bool subclassed_ = false;
  ListViewRows rows_;
  ListViewMarks marks_;
  ListViewTips tips_;
  ListViewTypeAhead typeAhead_;
  ListViewKeys keys_;
  TListItems items_;
};

class TStatusBar : public TControl {
 public:
  static constexpr WindowKind kWindow{
      STATUSCLASSNAMEA, SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0};

  std::string SimpleText() const;
  void SetSimpleText(std::string_view text) {
    Send(handle_, SB_SETTEXTA, SB_SIMPLEID | SBT_NOBORDERS, std::string(text).c_str());
  }

 protected:
  // One part, the whole width.
  void SetUp(const Building&) override { Send(handle_, SB_SIMPLE, TRUE); }
};

}  // namespace korvane::ui
