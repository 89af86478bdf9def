#include "ListViewRows.h"

namespace korvane::ui {
namespace {

constexpr UINT kSyncMessage = WM_APP + 1;
constexpr UINT_PTR kSyncTimer = 0x4B47;

}  // namespace

void ListViewRows::Add(ListViewControl list, std::string_view caption, std::string_view first,
                       std::string_view second, uint8_t tag) {
  rows_.Add(caption, first, second, tag);
  ScheduleSync(list);
}

void ListViewRows::Clear(ListViewControl list) {
  rows_.Clear();
  list.DeleteAllItems();
  shownCount_ = 0;
}

void ListViewRows::ScheduleSync(ListViewControl list) {
  if (!byMessages_) {
    SyncCount(list);  // no messages of its own: tell the control at once
    return;
  }
  if (syncScheduled_) return;
  syncScheduled_ = true;
  const HWND window = list.Handle();
  if (IsWindowEnabled(GetAncestor(window, GA_ROOT))) {
    PostMessageA(window, kSyncMessage, 0, 0);
  } else {
    SetTimer(window, kSyncTimer, kSyncInterval, nullptr);
  }
}

void ListViewRows::SyncCount(ListViewControl list) {
  if (syncScheduled_) StopSyncTimer(list);
  syncScheduled_ = false;
  if (shownCount_ == rows_.Count()) return;
  shownCount_ = rows_.Count();
  list.SetItemCount(shownCount_);
}

bool ListViewRows::TakeSyncMessage(ListViewControl list, UINT message, WPARAM wParam) {
  if (message != kSyncMessage && (message != WM_TIMER || wParam != kSyncTimer)) return false;
  SyncCount(list);
  return true;
}

void ListViewRows::StopSyncMessages(ListViewControl list) {
  StopSyncTimer(list);
  byMessages_ = false;
}

void ListViewRows::StopSyncTimer(ListViewControl list) {
  if (byMessages_) KillTimer(list.Handle(), kSyncTimer);
}

void ListViewRows::AnswerDisplayInfo(LVITEMA& item) {
  if (!(item.mask & LVIF_TEXT) || item.iItem < 0 ||
      static_cast<size_t>(item.iItem) >= rows_.Count()) {
    return;
  }
  const size_t row = static_cast<size_t>(item.iItem);
  display_ = item.iSubItem == 0 ? rows_.Caption(row) : rows_.SubItem(row, item.iSubItem - 1);
  item.pszText = display_.data();
}

}  // namespace korvane::ui
