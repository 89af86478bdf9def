// The result list's tips: resting the mouse on a cell of the tipped column
// whose text the list cuts shows the whole text beside the cell, in lines of
// at most half the screen's width. The tip is a tracking tooltip shown and
// hidden here, so when it appears does not depend on the control's own
// timing; it draws with the list's font, whichever the list is given.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "ListViewControl.h"
#include "Messages.h"
#include "RowStore.h"

namespace korvane::ui {

class ListViewTips {
 public:
  explicit ListViewTips(const RowStore& rows) : rows_(rows) {}

  // Cells of column `column` get tips from now on.
  void Set(ListViewControl list, int column);
  // Sees the list's messages: the mouse's moves, rests and leaving, whatever
  // moves the rows under it, and the list's font. True when the message was
  // the tip's own (its timer), which goes no further.
  bool Watch(ListViewControl list, UINT message, WPARAM wParam, LPARAM lParam);
  void Hide(ListViewControl list);

 private:
  struct Cell {
    int row = -1;
    int column = -1;
    bool operator==(const Cell&) const = default;
  };
  void OnMouseMove(ListViewControl list, POINT point);
  void TrackLeaving(ListViewControl list);
  Cell CellAt(ListViewControl list, POINT point) const;
  void Show(ListViewControl list, Cell cell);
  // Shows `text` (broken into lines of at most `lineWidth`) with its top left at `at`.
  void ShowText(ListViewControl list, std::string text, int lineWidth, POINT at);
  // The list as the tip's one tool, showing `text`.
  static TOOLINFOA Tool(ListViewControl list, char* text);
  void Track(bool shown, TOOLINFOA& tool) { Send(tip_, TTM_TRACKACTIVATE, shown, &tool); }

  const RowStore& rows_;
  int column_ = -1;
  HWND tip_ = nullptr;  // the tooltip, owned by the list and destroyed with it
  Cell cell_;           // the cell under the mouse
  bool leaveTracked_ = false;
  std::string text_;  // what the tip shows, kept while it shows
};

}  // namespace korvane::ui
