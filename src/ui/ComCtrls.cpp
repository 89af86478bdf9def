#include "ComCtrls.h"

#include "Application.h"
#include "FormDefinition.h"
#include "Messages.h"

namespace korvane::ui {
namespace {

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

void TListItems::Add(std::string_view caption, std::string_view first, std::string_view second,
                     uint8_t tag) {
  view_.rows_.Add(caption, first, second, tag);
}

void TListItems::Clear() {
  view_.tips_.Hide();
  view_.rows_.Clear();
}

size_t TListItems::Count() const {
  return view_.rows_.Store().Count();
}

TListItem TListItems::Item(size_t index) const {
  return TListItem(view_.rows_.Store(), index);
}

size_t TListItems::TextSize(size_t first, size_t last, std::string_view lineEnd) const {
  return view_.rows_.Store().TextSize(first, last, lineEnd);
}

void TListItems::WriteText(size_t first, size_t last, std::string_view lineEnd, char* out) const {
  view_.rows_.Store().WriteText(first, last, lineEnd, out);
}

TListView::TListView()
    : rows_(*this),
      marks_(*this, rows_.Store()),
      tips_(*this, rows_.Store()),
      typeAhead_(rows_.Store()),
      keys_(*this),
      items_(*this) {}

TListView::~TListView() {
  if (subclassed_ && IsWindow(handle_)) Unsubclass();
}

std::optional<TListItem> TListView::Selected() const {
  const LRESULT index = SelectedIndex();
  if (index < 0 || static_cast<size_t>(index) >= rows_.Store().Count()) return std::nullopt;
  return TListItem(rows_.Store(), static_cast<size_t>(index));
}

void TListView::AddColumn(const char* caption, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<char*>(caption);
  column.iSubItem = columnCount_;
  InsertColumn(columnCount_++, column);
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

void TListView::Unsubclass() {
  rows_.StopSyncTimer();
  RemoveWindowSubclass(handle_, &TListView::SubclassProc, kSubclassId);
  subclassed_ = false;
}

// The control's own messages go to the parts first.
LRESULT CALLBACK TListView::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
  auto& list = *reinterpret_cast<TListView*>(self);
  // No error may cross the control's window procedure: shown here, as the
  // form shows those of its own handlers.
  try {
    if (list.HandleMessage(message, wParam, lParam)) return 0;
  } catch (const std::exception& error) {
    Application.HandleException(error);
    return 0;
  }
  if (message == WM_NCDESTROY) list.Unsubclass();
  return DefSubclassProc(window, message, wParam, lParam);
}

bool TListView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return rows_.TakeSyncMessage(message, wParam) || tips_.Watch(message, wParam, lParam) ||
         keys_.Handle(message, wParam, lParam);
}

LRESULT TListView::Notify(const NMHDR& header) {
  auto& changeable = const_cast<NMHDR&>(header);
  switch (header.code) {
    case NM_CUSTOMDRAW:
      return marks_.CustomDraw(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
    case LVN_GETDISPINFOA:
      rows_.AnswerDisplayInfo(reinterpret_cast<NMLVDISPINFOA&>(changeable).item);
      return 0;
    case LVN_ODFINDITEMA:
      return typeAhead_.FindItem(reinterpret_cast<const NMLVFINDITEMA&>(header));
    case LVN_ODFINDITEMW:
      return typeAhead_.FindItem(reinterpret_cast<const NMLVFINDITEMW&>(header));
    case NM_DBLCLK:
      if (OnDblClick) OnDblClick(this);
      return 0;
    default:
      return 0;
  }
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
