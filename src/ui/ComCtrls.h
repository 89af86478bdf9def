// The result list (a virtual report-style list view: a thin wrapper of the
// control's messages, with the parts that make it the result list: its rows,
// their marked text, the tip, typing in it and its command keys) and the
// status bar.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>

#include "Control.h"
#include "ListViewKeys.h"
#include "ListViewMarks.h"
#include "ListViewRows.h"
#include "ListViewTips.h"
#include "ListViewTypeAhead.h"
#include "RowStore.h"

namespace korvane::ui {

class TListView;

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

class TListItems {
 public:
  explicit TListItems(TListView& view) : view_(view) {}
  // Appends a row: its caption and the texts of its two further columns, and
  // a tag for the owner's text marks (see TListView::SetTextMarks).
  void Add(std::string_view caption, std::string_view first, std::string_view second,
           uint8_t tag = 0);
  void Clear();
  size_t Count() const;
  TListItem Item(size_t index) const;
  // Rows `first` to `last` (not included) as text, columns separated by tabs,
  // every row followed by `lineEnd`: its size, and writing it to `out`.
  size_t TextSize(size_t first, size_t last, std::string_view lineEnd) const;
  void WriteText(size_t first, size_t last, std::string_view lineEnd, char* out) const;

 private:
  TListView& view_;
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
  void SetTextMarks(int column, TextMarkFinder finder) { marks_.Set(column, std::move(finder)); }
  // Resting the mouse on a cell of column `column` whose text does not fit
  // shows the whole text in a tip.
  void SetFullTextTips(int column) { tips_.Set(column); }

  LRESULT Notify(const NMHDR& header) override;
  void FormEnabled() override { rows_.SyncCount(); }
  // Whether the control's messages come here first (and so the parts' own
  // messages and timers reach them).
  bool Subclassed() const { return subclassed_; }

  // The control's messages.
  LRESULT SelectedIndex() const { return Send(handle_, LVM_GETNEXTITEM, -1, LVNI_SELECTED); }
  // Where a row's cell of column `column`, or a part of the row (LVIR_LABEL:
  // its caption), is in client coordinates; false when the list cannot tell.
  bool SubItemRect(size_t row, int column, RECT& rect) const {
    rect = RECT{LVIR_BOUNDS, column, 0, 0};
    return Send(handle_, LVM_GETSUBITEMRECT, row, &rect) != FALSE;
  }
  bool ItemRect(size_t row, int part, RECT& rect) const {
    rect = RECT{part, 0, 0, 0};
    return Send(handle_, LVM_GETITEMRECT, row, &rect) != FALSE;
  }
  LRESULT SubItemHitTest(LVHITTESTINFO& hit) const {
    return Send(handle_, LVM_SUBITEMHITTEST, 0, &hit);
  }
  COLORREF TextBackground() const {
    return static_cast<COLORREF>(Send(handle_, LVM_GETTEXTBKCOLOR));
  }
  int ColumnWidth(int column) const {
    return static_cast<int>(Send(handle_, LVM_GETCOLUMNWIDTH, column));
  }
  void SetColumnWidth(int column, int width) {
    Send(handle_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
  }
  void InsertColumn(int index, LVCOLUMNA& column) {
    Send(handle_, LVM_INSERTCOLUMNA, index, &column);
  }
  void SetItemCount(size_t count) {
    Send(handle_, LVM_SETITEMCOUNT, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  void DeleteAllItems() { Send(handle_, LVM_DELETEALLITEMS); }

 protected:
  // The form's columns; from then on the control learns of appended rows by
  // itself (see ListViewRows).
  void SetUp(const Building& building) override;
  // The columns' widths: a width as designed becomes the designed width at
  // the new density, one the user dragged keeps its size on the screen.
  void Rescale(const Building& building, int previousDpi) override;

 private:
  friend class TListItems;
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  // The parts' share of the control's messages; true when one took it.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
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
