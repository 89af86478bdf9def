/*
 * Joins the parts of the result list to one list view control, and reads the status bar's text.
 * Once SetUp has subclassed the control, its messages pass through the row sync, the tips and the
 * keys before the control sees them. Its notifications come through Notify instead, where the rows
 * supply texts and the marks take part in drawing. Marks, tips and type-ahead work on the row
 * store of rows_.
 */
#include "ComCtrls.h"

#include "Application.h"
#include "FormDefinition.h"
#include "Messages.h"

namespace korvane::ui {
namespace {

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

void TListItems::Clear() {
  tips_.Hide(Control());
  rows_.Clear(Control());
}

TListView::TListView()
    : marks_(rows_.Store()),
      tips_(rows_.Store()),
      typeAhead_(rows_.Store()),
      items_(*this, rows_, tips_) {}

TListView::~TListView() {
  // The control holds this object's address for SubclassProc, so a window that outlives the object
  // must be detached from it.
  if (subclassed_ && IsWindow(handle_)) Unsubclass();
}

std::optional<TListItem> TListView::Selected() const {
  const LRESULT index = Control().SelectedIndex();
  // The control keeps an item count of its own, so its index is checked against the store.
  if (index < 0 || static_cast<size_t>(index) >= rows_.Store().Count()) return std::nullopt;
  return TListItem(rows_.Store(), static_cast<size_t>(index));
}

void TListView::AddColumn(const char* caption, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<char*>(caption);
  // Column and sub-item numbers run together: 0 is the caption, 1 the first further text.
  column.iSubItem = columnCount_;
  Control().InsertColumn(columnCount_++, column);
}

void TListView::SetUp(const Building& building) {
  for (const ColumnDefinition& column : building.form.listColumns) {
    AddColumn(column.caption, building.Scale(column.width));
  }
  subclassed_ = SetWindowSubclass(handle_, &TListView::SubclassProc, kSubclassId,
                                  reinterpret_cast<DWORD_PTR>(this)) != FALSE;
  // The sync messages are taken in SubclassProc, so they are of use only with the subclass in
  // place.
  if (subclassed_) rows_.SyncByMessages();
}

void TListView::Rescale(const Building& building, int previousDpi) {
  const ListViewControl list = Control();
  int index = 0;
  for (const ColumnDefinition& column : building.form.listColumns) {
    const int width = list.ColumnWidth(index);
    // From 96 to 144 dpi, a column dragged to 130 pixels becomes 195. One still at its designed
    // width is scaled from the design again, so rounding does not add up over several changes.
    const int scaled = width == Scaled(column.width, previousDpi)
                           ? building.Scale(column.width)
                           : MulDiv(width, building.dpi, previousDpi);
    list.SetColumnWidth(index++, scaled);
  }
}

void TListView::Unsubclass() {
  rows_.StopSyncMessages(Control());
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
  // The window's last message: detaching here also clears subclassed_, which leaves the destructor
  // nothing to undo.
  if (message == WM_NCDESTROY) list.Unsubclass();
  return DefSubclassProc(window, message, wParam, lParam);
}

bool TListView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const ListViewControl list = Control();
  // RunCommand calls the handlers unchecked, and an empty std::function throws when called, so the
  // keys are told which ones are set.
  const ListCommandsAnswered answered{.contextMenu = OnContextPopup != nullptr,
                                      .copy = OnCopy != nullptr};
  // The first part to return true ends the chain: the later ones and the control do not get the
  // message.
  return rows_.TakeSyncMessage(list, message, wParam) ||
         tips_.Watch(list, message, wParam, lParam) ||
         RunCommand(keys_.Take(list, answered, message, wParam, lParam));
}

bool TListView::RunCommand(const ListCommand& command) {
  switch (command.kind) {
    case ListCommand::Kind::ContextMenu:
      OnContextPopup(this, command.at);
      return true;
    case ListCommand::Kind::Copy:
      OnCopy(this);
      return true;
    case ListCommand::Kind::Taken:
      return true;
    case ListCommand::Kind::None:
      return false;
  }
  return false;
}

LRESULT TListView::Notify(const NMHDR& header) {
  // The answer to LVN_GETDISPINFOA is written into the notification's own structure, hence the
  // cast.
  auto& changeable = const_cast<NMHDR&>(header);
  switch (header.code) {
    case NM_CUSTOMDRAW:
      return marks_.CustomDraw(Control(), reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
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
  // A reported length of 4 gives 9 bytes: four double-byte characters and the terminating zero.
  std::string text(2 * static_cast<size_t>(length) + 1, '\0');
  Send(handle_, SB_GETTEXTA, 0, text.data());
  text.resize(text.find('\0'));
  return text;
}

}  // namespace korvane::ui
