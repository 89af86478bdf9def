// The result list's commands: open a row's file or its folder, and copy a
// row's path, the row, or every row.
#include "SrchFrmF.h"

#include <shellapi.h>

#include <cstring>
#include <optional>
#include <string>

#include "AppTexts.h"
#include "engine/folders/FolderSpec.h"
#include "engine/texts/ByteText.h"
#include "platform/Platform.h"
#include "ui/Clipboard.h"
#include "ui/Menus.h"
#include "ui/Screen.h"
#include "ui/Shell.h"

namespace korvane {
namespace {

// The bytes of `text` on the clipboard, as they are.
void CopyToClipboard(HWND owner, std::string_view text) {
  ui::PutClipboardText(owner, text.size(), [&](char* out) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
  });
}

}  // namespace

void TForm1::ListView1DblClick(TObject*) {
  const std::optional<ui::TListItem> row = ListView1->Selected();
  if (!row) return;
  const std::string file(TrimBlanksAndControls(row->Caption()));
  const std::string directory = FolderOfPath(file, AnsiCodePage());
  ShellExecuteA(Handle(), "open", file.c_str(), nullptr, directory.c_str(), SW_SHOW);
}

// Open and the copies act on the selected row, so they are greyed without
// one; the copy of every row only needs a row. Open is the double-click's
// command, in bold.
void TForm1::ListView1ContextPopup(TObject*, POINT screenPoint) {
  const bool row = ListView1->Selected().has_value();
  const bool rows = ListView1->Items().Count() > 0;
  ui::PopupMenu(Handle(), screenPoint,
                {{kOpenCommand, row, true, [this] { ListView1DblClick(ListView1); }},
                 {kOpenFolderCommand, row, false, [this] { OpenFolderItemClick(); }},
                 ui::kMenuSeparator,
                 {kCopyPathCommand, row, false, [this] { CopyPathItemClick(); }},
                 {kCopyRowCommand, row, false, [this] { CopyRowItemClick(); }},
                 {kCopyAllRowsCommand, rows, false, [this] { CopyAllRowsItemClick(); }}});
}

void TForm1::ListView1Copy(TObject*) {
  CopyRowItemClick();
}

void TForm1::OpenFolderItemClick() {
  const std::optional<ui::TListItem> row = ListView1->Selected();
  if (!row) return;
  ui::ShowInFolder(std::string(TrimBlanksAndControls(row->Caption())));
}

void TForm1::CopyPathItemClick() {
  const std::optional<ui::TListItem> row = ListView1->Selected();
  if (!row) return;
  CopyToClipboard(Handle(), row->Caption());
}

// Path, line number and text, separated by tabs, without a line end.
void TForm1::CopyRowItemClick() {
  const std::optional<ui::TListItem> row = ListView1->Selected();
  if (!row) return;
  const size_t index = row->Index();
  const ui::TListItems& items = ListView1->Items();
  ui::PutClipboardText(Handle(), items.TextSize(index, index + 1, ""),
                       [&](char* out) { items.WriteText(index, index + 1, "", out); });
}

// Every row as a line of its own, written straight into the clipboard's
// memory: a million rows are held once, not built up in a copy first.
void TForm1::CopyAllRowsItemClick() {
  const ui::TBusyCursor busy;
  const ui::TListItems& items = ListView1->Items();
  const size_t count = items.Count();
  if (count == 0) return;
  ui::PutClipboardText(Handle(), items.TextSize(0, count, "\r\n"),
                       [&](char* out) { items.WriteText(0, count, "\r\n", out); });
}
}  // namespace korvane
