// The result list's tips: resting the mouse on a cell of the tipped column
// whose text the list cuts shows the whole text beside the cell, in lines of
// at most half the screen's width. The tip is a tracking tooltip shown and
// hidden here, so when it appears does not depend on the control's own
// timing; it draws with the list's font, whichever the list is given.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "Messages.h"
#include "RowStore.h"

namespace korvane::ui {

class TListView;

class ListViewTips {
 public:
  ListViewTips(TListView& list, const RowStore& rows) : list_(list), rows_(rows) {}

  // Cells of column `column` get tips from now on.
  void Set(int column);
  // Sees the list's messages: the mouse's moves, rests and leaving, whatever
  // moves the rows under it, and the list's font. True when the message was
  // the tip's own (its timer), which goes no further.
  bool Watch(UINT message, WPARAM wParam, LPARAM lParam);
  void Hide();

 private:
  struct Cell {
    int row = -1;
    int column = -1;
    bool operator==(const Cell&) const = default;
  };
  void OnMouseMove(POINT point);
  void TrackLeaving();
  Cell CellAt(POINT point) const;
  void Show(Cell cell);
  // Shows `text` (broken into lines of at most `lineWidth`) with its top left at `at`.
  void ShowText(std::string text, int lineWidth, POINT at);
  TOOLINFOA Tool(char* text) const;
  void Track(bool shown, TOOLINFOA& tool) { Send(tip_, TTM_TRACKACTIVATE, shown, &tool); }

  TListView& list_;
  const RowStore& rows_;
  int column_ = -1;
  HWND tip_ = nullptr;  // the tooltip, owned by the list and destroyed with it
  Cell cell_;           // the cell under the mouse
  bool leaveTracked_ = false;
  std::string text_;  // what the tip shows, kept while it shows
};

}  // namespace korvane::ui
