// The result list's rows: held here (a RowStore) and shown by the control on
// request, a virtual list. Appending only schedules telling the control the
// new count: at once while the window takes input, at most every
// kSyncInterval while it is disabled for a long operation that lets messages
// through (each update repaints the list), and in any case when it is enabled
// again; so that a million appends cost no million control updates.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>

#include "ListViewControl.h"
#include "RowStore.h"

namespace korvane::ui {

class ListViewRows {
 public:
  static constexpr UINT kSyncInterval = 100;  // milliseconds

  const RowStore& Store() const { return rows_; }

  void Add(ListViewControl list, std::string_view caption, std::string_view first,
           std::string_view second, uint8_t tag);
  void Clear(ListViewControl list);
  // Tells the control how many rows there are, if it does not know yet.
  void SyncCount(ListViewControl list);
  // The control's messages reach TakeSyncMessage from now on: an append is
  // told by a message or a timer of the list's own. Until then, and once they
  // stop, it is told at once.
  void SyncByMessages() { byMessages_ = true; }
  void StopSyncMessages(ListViewControl list);
  // The scheduled update (its message or its timer); true when it was one.
  bool TakeSyncMessage(ListViewControl list, UINT message, WPARAM wParam);
  // LVN_GETDISPINFO: the text of one cell, valid until the next request.
  void AnswerDisplayInfo(LVITEMA& item);

 private:
  void ScheduleSync(ListViewControl list);
  void StopSyncTimer(ListViewControl list);

  RowStore rows_;
  size_t shownCount_ = 0;
  bool byMessages_ = false;
  bool syncScheduled_ = false;
  std::string display_;  // the text handed to the control for one cell
};

}  // namespace korvane::ui
