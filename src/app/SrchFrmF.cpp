#include "SrchFrmF.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <utility>

#include "AppTexts.h"
#include "BackgroundSearch.h"
#include "SrchFrmFDefinition.h"
#include "engine/folders/FolderSpec.h"
#include "engine/history/History.h"
#include "engine/texts/ByteText.h"
#include "engine/texts/StatusText.h"
#include "platform/Platform.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"
#include "ui/Screen.h"
#include "ui/Shell.h"

namespace korvane {

TForm1* Form1 = nullptr;

namespace {

// The result list's column of the lines' texts, "内容".
constexpr int kContentColumn = 2;

// The window is disabled with the hourglass shown while it lives, and enabled
// again with the default cursor and the focus where it was on every way out.
class BusyWindow {
 public:
  explicit BusyWindow(HWND window) : window_(window), focus_(GetFocus()) {
    ui::Screen.SetCursor(ui::crHourGlass);
    EnableWindow(window_, FALSE);
  }
  ~BusyWindow() {
    EnableWindow(window_, TRUE);
    if (focus_ && IsWindow(focus_) && GetActiveWindow() == window_) SetFocus(focus_);
    ui::Screen.SetCursor(ui::crDefault);
  }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

 private:
  HWND window_;
  HWND focus_;
};

// The bytes of `text` on the clipboard, as they are.
void CopyToClipboard(HWND owner, std::string_view text) {
  ui::PutClipboardText(owner, text.size(), [&](char* out) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
  });
}

}  // namespace

TForm1::TForm1()
    : TForm(kMainWindowDefinition),
      Panel1(Find<TPanel>("Panel1")),
      Label1(Find<TLabel>("Label1")),
      Label2(Find<TLabel>("Label2")),
      CaseSenseCheck(Find<TCheckBox>("CaseSenseCheck")),
      SubDirCheck(Find<TCheckBox>("SubDirCheck")),
      BrowseBtn(Find<TButton>("BrowseBtn")),
      ListView1(Find<TListView>("ListView1")),
      Panel2(Find<TPanel>("Panel2")),
      OKBtn(Find<TButton>("OKBtn")),
      CancelBtn(Find<TButton>("CancelBtn")),
      btnNew(Find<TButton>("btnNew")),
      cmbFindText(Find<TComboBox>("cmbFindText")),
      cmbDir(Find<TComboBox>("cmbDir")),
      StatusBar1(Find<TStatusBar>("StatusBar1")),
      files_(CreateFileSystem()),
      history_(CreateHistoryFiles()) {
  BrowseBtn->OnClick = [this](TObject* sender) { BrowseBtnClick(sender); };
  CancelBtn->OnClick = [this](TObject* sender) { CancelBtnClick(sender); };
  OKBtn->OnClick = [this](TObject* sender) { OKBtnClick(sender); };
  btnNew->OnClick = [this](TObject* sender) { btnNewClick(sender); };
  ListView1->OnDblClick = [this](TObject* sender) { ListView1DblClick(sender); };
  ListView1->OnContextPopup = [this](TObject* sender, POINT at) {
    ListView1ContextPopup(sender, at);
  };
  ListView1->OnCopy = [this](TObject* sender) { ListView1Copy(sender); };
  ListView1->SetTextMarks(
      kContentColumn, [this](std::string_view text, uint8_t edges,
                             std::vector<ui::TextRange>& marks) { FindMarks(text, edges, marks); });
  ListView1->SetFullTextTips(kContentColumn);
  cmbFindText->OnChange = [this](TObject* sender) { cmbFindTextChange(sender); };
  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  DragAcceptFiles(Handle(), TRUE);
  RunOnCreate();
}

void TForm1::FormCreate(TObject*) {
  cmbFindText->SetText(ui::ClipboardText());
  if (!cmbFindText->Text().empty()) OKBtn->SetEnabled(true);
}

void TForm1::FormShow(TObject*) {
  LoadHistory();
  cmbDir->SetText(CurrentDirectory());
}

void TForm1::cmbFindTextChange(TObject*) {
  OKBtn->SetEnabled(!cmbFindText->Text().empty());
}

void TForm1::btnNewClick(TObject*) {
  CaseSenseCheck->SetChecked(false);
  SubDirCheck->SetChecked(true);
  cmbFindText->SetText("");
  OKBtn->SetEnabled(false);
  cmbDir->SetText(CurrentDirectory());
  ListView1->Items().Clear();
}

void TForm1::CancelBtnClick(TObject*) {
  Close();
}

void TForm1::OKBtnClick(TObject*) {
  if (run_) return;
  // A close request that came during the run is carried out on every way out
  // of it, errors included; declared first, so the window is enabled again
  // before it closes.
  struct CloseIfAsked {
    TForm1& form;
    ~CloseIfAsked() {
      if (!std::exchange(form.closeAfterRun_, false)) return;
      form.Close();
    }
  } closeIfAsked{*this};
  const std::string folderText = cmbDir->Text();
  BusyWindow busy(Handle());
  const FolderSpec parsed = ParseFolderText(folderText, AnsiCodePage());
  ListView1->Items().Clear();
  if (!files_->HasAttributes(parsed.StartFolder)) {
    ui::ShowMessage(kFolderMissing);
    return;
  }
  // A run stopped by a close request leaves history and status alone; one
  // that had walked everything when the request came counts in full.
  if (SearchFolder(parsed.StartFolder, parsed.Mask) == SearchEnd::Stopped) return;
  SaveHistory();
  StatusBar1->SetSimpleText(StatusText(ListView1->Items().Count()));
}

SearchEnd TForm1::SearchFolder(const std::string& folder, const std::string& mask) {
  const std::string searchText = cmbFindText->Text();
  const bool caseSensitive = CaseSenseCheck->Checked();
  BackgroundSearch search(
      *files_, FolderSearchInputs{folder, mask, searchText, caseSensitive, SubDirCheck->Checked()},
      AnsiCaseFolding(), DefaultSearchThreads());
  MarkMatchesOf(searchText, caseSensitive);
  run_ = &search;
  struct EndOfRun {
    BackgroundSearch*& run;
    ~EndOfRun() { run = nullptr; }
  } endOfRun{run_};
  return search.Run(Handle(), [this](const HitChunk& found) { SearchFile(found); });
}

void TForm1::SearchFile(const HitChunk& found) {
  for (size_t i = 0; i < found.Count(); ++i) {
    const SearchHit hit = found.Hit(i);
    ListView1->Items().Add(hit.Path, std::to_string(hit.LineNumber), hit.LineText, hit.MatchEdges);
  }
}

void TForm1::MarkMatchesOf(const std::string& searchText, bool caseSensitive) {
  marks_ = std::make_unique<MatchMarks>(searchText, caseSensitive, AnsiCaseFolding());
  InvalidateRect(ListView1->Handle(), nullptr, FALSE);
}

// The engine finds the places, as the search found them; the list draws them.
void TForm1::FindMarks(std::string_view text, uint8_t edges, std::vector<ui::TextRange>& marks) {
  marks.clear();
  if (!marks_) return;
  marks_->Find(text, edges, found_);
  for (const MarkRange& mark : found_) marks.push_back(ui::TextRange{mark.Begin, mark.End});
}

void TForm1::LoadHistory() {
  LoadHistoryList(*cmbFindText, kSearchTextHistoryFile);
  LoadHistoryList(*cmbDir, kFolderHistoryFile);
}

void TForm1::SaveHistory() {
  UpdateHistory(cmbFindText);
  UpdateHistory(cmbDir);
  SaveHistoryList(*cmbFindText, kSearchTextHistoryFile);
  SaveHistoryList(*cmbDir, kFolderHistoryFile);
}

void TForm1::UpdateHistory(TComboBox* box) {
  UpdateMostRecentlyUsed(box->Items(), box->Text());
}

// A missing file leaves the list as it is. The edit text stays in any case.
void TForm1::LoadHistoryList(TComboBox& box, const char* fileName) {
  const std::string path = HistoryFilePath(history_->ExecutablePath(), fileName, AnsiCodePage());
  if (!history_->FileExists(path)) return;
  const std::vector<std::string> entries = ParseHistory(history_->ReadAll(path));
  box.Items().Clear();
  for (const std::string& entry : entries) box.Items().Add(entry);
}

void TForm1::SaveHistoryList(TComboBox& box, const char* fileName) {
  std::vector<std::string> entries;
  for (int i = 0; i < box.Items().Count(); ++i) entries.push_back(box.Items().Strings(i));
  history_->Replace(HistoryFilePath(history_->ExecutablePath(), fileName, AnsiCodePage()),
                    FormatHistory(entries));
}

void TForm1::BrowseBtnClick(TObject*) {
  if (auto folder = ui::BrowseForFolder(Handle(), kChooseFolder)) {
    cmbDir->SetText(*folder);
  }
}

bool TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (run_ && HandleMessageDuringRun(message, wParam, lParam, result)) return true;
  if (message != WM_DROPFILES) return false;
  WMDropFiles(ui::TMessage{message, wParam, lParam});
  result = 0;
  return true;
}

// During a run no command, double-click or drop reaches a handler, however it
// is delivered; a close request (another program's, or the session's end)
// stops the search, and the window closes once the run is over.
bool TForm1::HandleMessageDuringRun(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_CLOSE:
      closeAfterRun_ = true;
      run_->RequestStop();
      return true;
    case WM_ENDSESSION:
      if (!wParam) return false;
      // The process may end as soon as this returns: no file stays open.
      closeAfterRun_ = true;
      run_->StopAndWait();
      return false;
    case WM_COMMAND:
      return true;
    case WM_DROPFILES:
      DragFinish(reinterpret_cast<HDROP>(wParam));
      return true;
    case WM_NOTIFY: {
      const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
      return code == NM_DBLCLK || code == NM_RETURN || code == NM_CLICK;
    }
    default:
      return false;
  }
}

void TForm1::WMDropFiles(const ui::TMessage& message) {
  const std::string path = ui::TakeFirstDroppedPath(reinterpret_cast<HDROP>(message.WParam));
  // A run reads the folder box again for the history: leave it alone until then.
  if (!IsWindowEnabled(Handle())) return;
  if (IsFolder(path)) {
    cmbDir->SetText(path);
  } else {
    ui::ShowMessage(kOnlyFoldersCanBeDropped);
  }
}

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
