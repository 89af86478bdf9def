/*
 * Collects a search's inputs from the window's controls, runs the search and fills the result
 * list. OKBtnClick drives a run: it takes the options once, parses the folder text, empties the
 * list and calls SearchFolder, whose search hands its hits back in chunks to SearchFile, which
 * appends the rows. History and status are updated only after a run that was not stopped. The
 * marks object made at the start of a search is kept in the form, and FindMarks answers from it
 * until the next search replaces it.
 */
#include "SrchFrmF.h"

#include <shellapi.h>

#include <string>

#include "AppTexts.h"
#include "BackgroundSearch.h"
#include "RunScope.h"
#include "SrchFrmFDefinition.h"
#include "engine/folders/FolderSpec.h"
#include "engine/history/History.h"
#include "engine/texts/StatusText.h"
#include "platform/Platform.h"
#include "ui/Clipboard.h"
#include "ui/Dialogs.h"
#include "ui/Shell.h"

namespace korvane {

// Still null while the constructor and FormCreate run, because WinMain assigns it from the
// finished object.
TForm1* Form1 = nullptr;

namespace {

// The result list's column of the lines' texts, "内容".
constexpr int kContentColumn = 2;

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
  // Has to precede RunOnCreate: OnCreate is assigned in here, and without it FormCreate would not
  // put the clipboard text into the search box.
  ConnectHandlers();
  SetUpResultList();
  DragAcceptFiles(Handle(), TRUE);
  RunOnCreate();
}

void TForm1::ConnectHandlers() {
  BrowseBtn->OnClick = [this](TObject* sender) { BrowseBtnClick(sender); };
  CancelBtn->OnClick = [this](TObject* sender) { CancelBtnClick(sender); };
  OKBtn->OnClick = [this](TObject* sender) { OKBtnClick(sender); };
  btnNew->OnClick = [this](TObject* sender) { btnNewClick(sender); };
  cmbFindText->OnChange = [this](TObject* sender) { cmbFindTextChange(sender); };
  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
}

// Its commands, and the search text marked in the lines' texts, whose whole
// text a tip shows where the column cuts it.
void TForm1::SetUpResultList() {
  ListView1->OnDblClick = [this](TObject* sender) { ListView1DblClick(sender); };
  ListView1->OnContextPopup = [this](TObject* sender, POINT at) {
    ListView1ContextPopup(sender, at);
  };
  ListView1->OnCopy = [this](TObject* sender) { ListView1Copy(sender); };
  ListView1->SetTextMarks(
      kContentColumn, [this](std::string_view text, uint8_t edges, std::vector<MarkRange>& marks) {
        FindMarks(text, edges, marks);
      });
  ListView1->SetFullTextTips(kContentColumn);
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
  // Set directly, so the button's state does not depend on SetText raising OnChange.
  OKBtn->SetEnabled(false);
  cmbDir->SetText(CurrentDirectory());
  ListView1->Items().Clear();
}

void TForm1::CancelBtnClick(TObject*) {
  Close();
}

void TForm1::OKBtnClick(TObject*) {
  // The window goes on answering messages during a run, so a second click can arrive while the
  // first is still inside SearchFolder. Without this return it would clear the list and nest
  // another search.
  if (RunScope::IsOn(*this)) return;
  const SearchOptions options = ReadSearchOptions();
  // Lives until the function returns, so the early returns end the run too.
  RunScope run(*this);
  const FolderSpec parsed = ParseFolderText(options.FolderText, AnsiCodePage());
  // Emptied before the folder is checked: a missing folder leaves no rows, but the status bar
  // keeps its earlier text.
  ListView1->Items().Clear();
  if (!files_->HasAttributes(parsed.StartFolder)) {
    ui::ShowMessage(kFolderMissing);
    return;
  }
  // A run stopped by a close request leaves history and status alone; one
  // that had walked everything when the request came counts in full.
  if (SearchFolder(parsed, options, run) == SearchEnd::Stopped) return;
  SaveHistory(options);
  StatusBar1->SetSimpleText(StatusText(ListView1->Items().Count()));
}

SearchOptions TForm1::ReadSearchOptions() const {
  return SearchOptions{cmbFindText->Text(), cmbDir->Text(), CaseSenseCheck->Checked(),
                       SubDirCheck->Checked()};
}

SearchEnd TForm1::SearchFolder(const FolderSpec& folder, const SearchOptions& options,
                               RunScope& run) {
  // The search belongs to `run`, so this reference must not outlive it. The inputs are given by
  // position, and swapping the two flags would still compile.
  BackgroundSearch& search =
      run.MakeSearch(*files_,
                     FolderSearchInputs{folder.StartFolder, folder.Mask, options.SearchText,
                                        options.CaseSensitive, options.IncludeSubfolders},
                     AnsiCaseFolding(), DefaultSearchThreads(UsableProcessors()));
  // Comes before Run so that rows added during the search are already drawn with the new marks.
  MarkMatchesOf(search.SearchText());
  return search.Run(Handle(), [this](const HitChunk& found) { SearchFile(found); });
}

void TForm1::SearchFile(const HitChunk& found) {
  for (size_t i = 0; i < found.Count(); ++i) {
    const SearchHit hit = found.Hit(i);
    ListView1->Items().Add(hit.Path, std::to_string(hit.LineNumber), hit.LineText, hit.MatchEdges);
  }
}

void TForm1::MarkMatchesOf(const Matcher& searchText) {
  marks_ = std::make_unique<MatchMarks>(searchText);
  // Marks are looked up when rows are drawn, so a new search text shows only after a repaint. The
  // null rectangle covers the whole list, and FALSE leaves the background unerased.
  InvalidateRect(ListView1->Handle(), nullptr, FALSE);
}

// The engine finds the places, as the search found them; the list draws them.
void TForm1::FindMarks(std::string_view text, uint8_t edges, std::vector<MarkRange>& marks) const {
  // Before the first search there is no marks object, and the caller then gets an empty list
  // rather than its old contents.
  marks.clear();
  if (marks_) marks_->Find(text, edges, marks);
}

void TForm1::BrowseBtnClick(TObject*) {
  if (auto folder = ui::BrowseForFolder(Handle(), kChooseFolder)) {
    cmbDir->SetText(*folder);
  }
}

// A run takes the window's messages first (RunScope): a drop reaches the
// handler only outside one.
bool TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message != WM_DROPFILES) return false;
  WMDropFiles(ui::TMessage{message, wParam, lParam});
  result = 0;
  return true;
}

void TForm1::WMDropFiles(const ui::TMessage& message) {
  // Only the first dropped path counts: a file followed by a folder brings the message, and the
  // folder is ignored.
  const std::string path = ui::TakeFirstDroppedPath(reinterpret_cast<HDROP>(message.WParam));
  if (IsFolder(path)) {
    cmbDir->SetText(path);
  } else {
    ui::ShowMessage(kOnlyFoldersCanBeDropped);
  }
}

}  // namespace korvane
