// The list view control's messages, one call each: a value that holds
// nothing but the control's window, so the result list and each of its parts
// take it alike and none of them needs another's header to speak to the
// control.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "Messages.h"

namespace korvane::ui {

class ListViewControl {
 public:
  explicit ListViewControl(HWND window) : window_(window) {}
  HWND Handle() const { return window_; }

  LRESULT SelectedIndex() const { return Send(window_, LVM_GETNEXTITEM, -1, LVNI_SELECTED); }
  // Where a row's cell of column `column`, or a part of the row (LVIR_LABEL:
  // its caption), is in client coordinates; false when the list cannot tell.
  bool SubItemRect(size_t row, int column, RECT& rect) const {
    rect = RECT{LVIR_BOUNDS, column, 0, 0};
    return Send(window_, LVM_GETSUBITEMRECT, row, &rect) != FALSE;
  }
  bool ItemRect(size_t row, int part, RECT& rect) const {
    rect = RECT{part, 0, 0, 0};
    return Send(window_, LVM_GETITEMRECT, row, &rect) != FALSE;
  }
  LRESULT SubItemHitTest(LVHITTESTINFO& hit) const {
    return Send(window_, LVM_SUBITEMHITTEST, 0, &hit);
  }
  COLORREF TextBackground() const {
    return static_cast<COLORREF>(Send(window_, LVM_GETTEXTBKCOLOR));
  }
  int ColumnWidth(int column) const {
    return static_cast<int>(Send(window_, LVM_GETCOLUMNWIDTH, column));
  }
  void SetColumnWidth(int column, int width) const {
    Send(window_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
  }
  void InsertColumn(int index, LVCOLUMNA& column) const {
    Send(window_, LVM_INSERTCOLUMNA, index, &column);
  }
  // Tells a virtual list how many rows it has, without scrolling it and
  // repainting only the rows in view that changed.
  void SetItemCount(size_t count) const {
    Send(window_, LVM_SETITEMCOUNT, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  void DeleteAllItems() const { Send(window_, LVM_DELETEALLITEMS); }

 private:
  HWND window_;
};

}  // namespace korvane::ui
