// The result list (a virtual report-style list view over a RowStore) and the
// status bar.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Control.h"
#include "RowStore.h"

namespace korvane::ui {

class TListView;

// A part of a cell's text: bytes [begin, end).
struct TextRange {
  size_t begin;
  size_t end;
};

// Fills `marks` with the parts of a row's text to draw marked, in order and
// apart, each whole characters; `tag` is what the row was added with.
using TextMarkFinder =
    std::function<void(std::string_view text, uint8_t tag, std::vector<TextRange>& marks)>;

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

  TListView() : items_(*this) {}
  ~TListView() override;
  TNotifyEvent OnDblClick;
  // The context menu is asked for: by the right mouse button (at the mouse),
  // by Shift+F10 or the menu key (at the selected row, or at the list's
  // corner without one). The point is in screen coordinates.
  std::function<void(TObject* sender, POINT screenPoint)> OnContextPopup;
  // Ctrl+C in the list.
  TNotifyEvent OnCopy;
  TListItems& Items() { return items_; }
  std::optional<TListItem> Selected() const {
    const LRESULT index = SelectedIndex();
    if (index < 0 || static_cast<size_t>(index) >= rows_.Count()) return std::nullopt;
    return TListItem(rows_, static_cast<size_t>(index));
  }

  // The parts of column `column`'s texts that `finder` names are drawn
  // marked; it is asked only for the cells being painted.
  void SetTextMarks(int column, TextMarkFinder finder);
  // Resting the mouse on a cell of column `column` whose text does not fit
  // shows the whole text in a tip.
  void SetFullTextTips(int column);

  LRESULT Notify(const NMHDR& header) override;
  void FormEnabled() override { SyncCount(); }

  // Tells the control how many rows there are. Appending only schedules this:
  // at once while the window takes input, at most every kRowSyncInterval while
  // it is disabled for a long operation that lets messages through (each
  // update repaints the list), and in any case when it is enabled again; so
  // that a million appends cost no million control updates.
  void SyncCount();
  static constexpr UINT kRowSyncInterval = 100;  // milliseconds

 protected:
  // The form's columns; from then on the control learns of appended rows by
  // itself (see SyncCount).
  void SetUp(const Building& building) override;
  // The columns' widths: a width as designed becomes the designed width at
  // the new density, one the user dragged keeps its size on the screen.
  void Rescale(const Building& building, int previousDpi) override;

 private:
  friend class TListItems;
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  void AddColumn(const char* caption, int width);
  void ScheduleSync();
  // What the list's own keys and WM_CONTEXTMENU ask of the handlers above;
  // true when the message was taken.
  bool HandleCommandKey(UINT message, WPARAM wParam, LPARAM lParam);
  POINT KeyboardMenuPoint() const;
  LRESULT FindRow(std::string_view text, UINT flags, int start) const;

  // The control's messages.
  LRESULT SelectedIndex() const { return Send(handle_, LVM_GETNEXTITEM, -1, LVNI_SELECTED); }
  // Where a row's cell of column `column` is, in client coordinates; false
  // when the list cannot tell.
  bool SubItemRect(size_t row, int column, RECT& rect) const {
    rect = RECT{};
    rect.top = column;
    rect.left = LVIR_BOUNDS;
    return Send(handle_, LVM_GETSUBITEMRECT, row, &rect) != FALSE;
  }
  int ColumnWidth(int column) const {
    return static_cast<int>(Send(handle_, LVM_GETCOLUMNWIDTH, column));
  }
  void SetColumnWidth(int column, int width) {
    Send(handle_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
  }

  // Marked text (ListViewMarks.cpp).
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
  bool DrawMarkedCell(const NMLVCUSTOMDRAW& draw);

  // Tips (ListViewTips.cpp).
  struct Cell {
    int row = -1;
    int column = -1;
  };
  // True when the message was the tip's own (its timer).
  bool WatchForTip(UINT message, WPARAM wParam, LPARAM lParam);
  Cell CellAt(POINT point) const;
  void ShowTip(Cell cell);
  void HideTip();
  TOOLINFOA TipTool(char* text) const;
  void TrackTip(bool shown, TOOLINFOA& tool) { Send(tip_, TTM_TRACKACTIVATE, shown, &tool); }

  RowStore rows_;
  size_t shownCount_ = 0;
  int columnCount_ = 0;
  bool syncScheduled_ = false;
  bool subclassed_ = false;
  bool shiftF10Down_ = false;  // its release is the menu's, not the system's
  std::string display_;        // text handed to the control for one cell
  int markedColumn_ = -1;
  TextMarkFinder markFinder_;
  std::vector<TextRange> marks_;  // of the cell being drawn
  int tipColumn_ = -1;
  HWND tip_ = nullptr;  // the tooltip, owned by the list and destroyed with it
  Cell tipCell_;        // the cell under the mouse
  bool tipLeaveTracked_ = false;
  std::string tipText_;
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
