#include "ComCtrls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "Application.h"
#include "FormDefinition.h"
#include "Messages.h"
#include "TextCompare.h"

namespace korvane::ui {
namespace {

constexpr UINT kSyncMessage = WM_APP + 1;
constexpr UINT_PTR kSyncTimer = 0x4B47;
constexpr UINT_PTR kSubclassId = 1;

}  // namespace

void TListItems::Add(std::string_view caption, std::string_view first, std::string_view second,
                     uint8_t tag) {
  view_.rows_.Add(caption, first, second, tag);
  view_.ScheduleSync();
}

void TListItems::Clear() {
  view_.HideTip();
  view_.rows_.Clear();
  Send(view_.Handle(), LVM_DELETEALLITEMS);
  view_.shownCount_ = 0;
}

size_t TListItems::Count() const {
  return view_.rows_.Count();
}

TListItem TListItems::Item(size_t index) const {
  return TListItem(view_.rows_, index);
}

size_t TListItems::TextSize(size_t first, size_t last, std::string_view lineEnd) const {
  return view_.rows_.TextSize(first, last, lineEnd);
}

void TListItems::WriteText(size_t first, size_t last, std::string_view lineEnd, char* out) const {
  view_.rows_.WriteText(first, last, lineEnd, out);
}

TListView::~TListView() {
  if (subclassed_ && IsWindow(handle_)) {
    KillTimer(handle_, kSyncTimer);
    RemoveWindowSubclass(handle_, &TListView::SubclassProc, kSubclassId);
  }
}

void TListView::AddColumn(const char* caption, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<char*>(caption);
  column.iSubItem = columnCount_;
  Send(handle_, LVM_INSERTCOLUMNA, columnCount_++, &column);
}

void TListView::SetUp(const Building& building) {
  for (const ColumnDefinition& column : building.form.listColumns) {
    AddColumn(column.caption, building.Scale(column.width));
  }
  subclassed_ = SetWindowSubclass(handle_, &TListView::SubclassProc, kSubclassId,
                                  reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

void TListView::Rescale(const Building& building, int previousDpi) {
  int index = 0;
  for (const ColumnDefinition& column : building.form.listColumns) {
    const int width = ColumnWidth(index);
    const int scaled = width == Scaled(column.width, previousDpi)
                           ? building.Scale(column.width)
                           : MulDiv(width, building.dpi, previousDpi);
    SetColumnWidth(index++, scaled);
  }
}

// The control's own messages: the scheduled updates of the row count, and the
// keys and requests for its context menu and copying.
LRESULT CALLBACK TListView::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
  auto& list = *reinterpret_cast<TListView*>(self);
  if (message == kSyncMessage || (message == WM_TIMER && wParam == kSyncTimer)) {
    list.SyncCount();
    return 0;
  }
  if (list.WatchForTip(message, wParam, lParam)) return 0;
  // No error may cross the control's window procedure: shown here, as the
  // form shows those of its own handlers.
  try {
    if (list.HandleCommandKey(message, wParam, lParam)) return 0;
  } catch (const std::exception& error) {
    Application.HandleException(error);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    KillTimer(window, kSyncTimer);
    RemoveWindowSubclass(window, &TListView::SubclassProc, kSubclassId);
    list.subclassed_ = false;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

bool TListView::HandleCommandKey(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto held = [](int key) { return GetKeyState(key) < 0; };
  switch (message) {
    case WM_CONTEXTMENU:
      if (!OnContextPopup) return false;
      // From the keyboard the point is (-1, -1).
      OnContextPopup(this, lParam == -1 ? KeyboardMenuPoint()
                                        : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return true;
    case WM_KEYDOWN:
      if (wParam == VK_APPS && OnContextPopup) {
        OnContextPopup(this, KeyboardMenuPoint());
        return true;
      }
      if (wParam == 'C' && held(VK_CONTROL) && !held(VK_MENU) && !held(VK_SHIFT) && OnCopy) {
        OnCopy(this);
        return true;
      }
      return false;
    case WM_KEYUP:
      // The system would ask for the menu a second time on the key's release.
      return wParam == VK_APPS && OnContextPopup;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F10 && held(VK_SHIFT) && OnContextPopup) {
        shiftF10Down_ = true;
        OnContextPopup(this, KeyboardMenuPoint());
        return true;
      }
      return false;
    case WM_SYSKEYUP:
      return wParam == VK_F10 && std::exchange(shiftF10Down_, false);
    default:
      return false;
  }
}

// Below the selected row's caption, kept within the list; the list's corner
// without a selected row.
POINT TListView::KeyboardMenuPoint() const {
  RECT client;
  GetClientRect(handle_, &client);
  POINT at{client.left, client.top};
  const LRESULT row = SelectedIndex();
  RECT label{};
  label.left = LVIR_LABEL;
  if (row >= 0 && Send(handle_, LVM_GETITEMRECT, row, &label)) {
    at.x = std::clamp(label.left, client.left, client.right);
    at.y = std::clamp(label.bottom, client.top, client.bottom);
  }
  ClientToScreen(handle_, &at);
  return at;
}

void TListView::ScheduleSync() {
  if (!subclassed_) {
    SyncCount();  // no messages of its own: tell the control at once
    return;
  }
  if (syncScheduled_) return;
  syncScheduled_ = true;
  if (IsWindowEnabled(GetAncestor(handle_, GA_ROOT))) {
    PostMessageA(handle_, kSyncMessage, 0, 0);
  } else {
    SetTimer(handle_, kSyncTimer, kRowSyncInterval, nullptr);
  }
}

void TListView::SyncCount() {
  if (syncScheduled_ && subclassed_) KillTimer(handle_, kSyncTimer);
  syncScheduled_ = false;
  if (shownCount_ == rows_.Count()) return;
  shownCount_ = rows_.Count();
  Send(handle_, LVM_SETITEMCOUNT, shownCount_, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

LRESULT TListView::Notify(const NMHDR& header) {
  if (header.code == NM_CUSTOMDRAW) {
    return CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(header)));
  } else if (header.code == LVN_GETDISPINFOA) {
    auto& info = reinterpret_cast<NMLVDISPINFOA&>(const_cast<NMHDR&>(header));
    LVITEMA& item = info.item;
    if ((item.mask & LVIF_TEXT) && item.iItem >= 0 &&
        static_cast<size_t>(item.iItem) < rows_.Count()) {
      const size_t row = static_cast<size_t>(item.iItem);
      display_ = item.iSubItem == 0 ? rows_.Caption(row) : rows_.SubItem(row, item.iSubItem - 1);
      item.pszText = display_.data();
    }
  } else if (header.code == LVN_ODFINDITEMA) {
    const auto& find = reinterpret_cast<const NMLVFINDITEMA&>(header);
    if (find.lvfi.psz == nullptr) return -1;
    return FindRow(find.lvfi.psz, find.lvfi.flags, find.iStart);
  } else if (header.code == LVN_ODFINDITEMW) {
    const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
    if (find.lvfi.psz == nullptr) return -1;
    return FindRow(AnsiFromWide(find.lvfi.psz), find.lvfi.flags, find.iStart);
  } else if (header.code == NM_DBLCLK) {
    if (OnDblClick) OnDblClick(this);
  }
  return 0;
}

// Typing in the list: the first row from `start` on (wrapping round if asked)
// whose caption begins with the typed text, or equals it, in any letter case.
// The rows of one file share their caption: each run of them is compared
// once, so a keystroke costs one comparison per file, not per row.
LRESULT TListView::FindRow(std::string_view text, UINT flags, int start) const {
  const size_t count = rows_.Count();
  if (count == 0 || !(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
  const size_t first = start >= 0 && static_cast<size_t>(start) < count ? start : 0;
  const bool prefix = (flags & LVFI_PARTIAL) != 0;
  const CaseBlindText typed(text);
  const size_t runs = rows_.RunCount();
  const size_t firstRun = rows_.RunOfRow(first);
  // With wrapping, the last run looked at is the one before the first: the
  // rows of the first run above `first` have the caption that did not match.
  const size_t steps = (flags & LVFI_WRAP) ? runs : runs - firstRun;
  for (size_t step = 0; step < steps; ++step) {
    const size_t run = (firstRun + step) % runs;
    const std::string_view caption = rows_.CaptionOfRun(run);
    if (prefix ? typed.IsPrefixOf(caption) : typed.Equals(caption)) {
      return static_cast<LRESULT>(step == 0 ? first : rows_.FirstRowOfRun(run));
    }
  }
  return -1;
}

std::string TStatusBar::SimpleText() const {
  // In simple mode the text is read as part 0. The length may come in
  // characters rather than bytes: leave room for two bytes each.
  const LRESULT length = LOWORD(Send(handle_, SB_GETTEXTLENGTHA));
  std::string text(2 * static_cast<size_t>(length) + 1, '\0');
  Send(handle_, SB_GETTEXTA, 0, text.data());
  text.resize(text.find('\0'));
  return text;
}

}  // namespace korvane::ui
