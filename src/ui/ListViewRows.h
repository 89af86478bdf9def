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

#include "RowStore.h"

namespace korvane::ui {

class TListView;

class ListViewRows {
 public:
  static constexpr UINT kSyncInterval = 100;  // milliseconds

  explicit ListViewRows(TListView& list) : list_(list) {}
  const RowStore& Store() const { return rows_; }

  void Add(std::string_view caption, std::string_view first, std::string_view second, uint8_t tag);
  void Clear();
  // Tells the control how many rows there are, if it does not know yet.
  void SyncCount();
  // The scheduled update (its message or its timer); true when it was one.
  bool TakeSyncMessage(UINT message, WPARAM wParam);
  // Stops the timer of a scheduled update: the list's messages end.
  void StopSyncTimer();
  // LVN_GETDISPINFO: the text of one cell, valid until the next request.
  void AnswerDisplayInfo(LVITEMA& item);

 private:
  void ScheduleSync();

  TListView& list_;
  RowStore rows_;
  size_t shownCount_ = 0;
  bool syncScheduled_ = false;
  std::string display_;  // the text handed to the control for one cell
};

}  // namespace korvane::ui
