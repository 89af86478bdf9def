// The main window: its controls, its handlers and the search run
// (SrchFrmF.cpp), its history (SrchFrmFHistory.cpp) and the result list's
// commands (SrchFrmFResultList.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SearchOptions.h"
#include "engine/folders/FileSystem.h"
#include "engine/folders/FolderSpec.h"
#include "engine/history/History.h"
#include "engine/hits/HitChunk.h"
#include "engine/scan/MatchMarks.h"
#include "engine/search/FolderSearch.h"
#include "ui/Forms.h"

namespace korvane {

using ui::TButton;
using ui::TCheckBox;
using ui::TComboBox;
using ui::TLabel;
using ui::TListView;
using ui::TObject;
using ui::TPanel;
using ui::TStatusBar;

class RunScope;

class TForm1 : public ui::TForm {
 public:
  // Builds the window and its controls, registers it as a drop target and
  // runs FormCreate.
  TForm1();

  TPanel* const Panel1;
  TLabel* const Label1;
  TLabel* const Label2;
  TCheckBox* const CaseSenseCheck;
  TCheckBox* const SubDirCheck;
  TButton* const BrowseBtn;
  TListView* const ListView1;
  TPanel* const Panel2;
  TButton* const OKBtn;
  TButton* const CancelBtn;
  TButton* const btnNew;
  TComboBox* const cmbFindText;
  TComboBox* const cmbDir;
  TStatusBar* const StatusBar1;

  void BrowseBtnClick(TObject* sender);
  void CancelBtnClick(TObject* sender);
  void OKBtnClick(TObject* sender);
  void FormShow(TObject* sender);
  void btnNewClick(TObject* sender);
  void cmbFindTextChange(TObject* sender);
  void FormCreate(TObject* sender);

  // The result list's commands: open the selected row's file (the
  // double-click), the context menu, and Ctrl+C in the list (copies the row).
  void ListView1DblClick(TObject* sender);
  void ListView1ContextPopup(TObject* sender, POINT screenPoint);
  void ListView1Copy(TObject* sender);
  // The menu's commands, on the selected row; the last one on every row.
  void OpenFolderItemClick();
  void CopyPathItemClick();
  void CopyRowItemClick();
  void CopyAllRowsItemClick();

  // The search inputs the controls hold now.
  SearchOptions ReadSearchOptions() const;
  // Searches the folder (and, with subfolders included, every folder below
  // it) off the window's thread, adding a row to ListView1 for every matching
  // line of every matching file, in the walk's order, while the window goes on
  // answering its messages. The search is `run`'s, which stops it on a close
  // request. Returns when the search has ended: stopped early by a close
  // request, or finished.
  SearchEnd SearchFolder(const FolderSpec& folder, const SearchOptions& options, RunScope& run);
  // The window's side of the line scan of one file: the search's threads
  // read and scan the file (the engine's LineScanner), and this appends a row
  // to ListView1 for every hit of `found`, in its order. A file's hits arrive
  // in chunks cut at block ends and at a size, so a chunk holds part of one
  // file's hits or all of them.
  void SearchFile(const HitChunk& found);

  // The shell's file-drop message: a dropped folder goes into the folder box.
  void WMDropFiles(const ui::TMessage& message);

  // From now on the rows' texts show the places of `searchText` marked, found
  // as the search that prepared it finds them (the text is prepared once, by
  // the search).
  void MarkMatchesOf(const Matcher& searchText);

  // The two boxes' lists: read from their history files, and written back
  // after a run with the run's texts first.
  void LoadHistory();
  void SaveHistory(const SearchOptions& run);
  void UpdateHistory(TComboBox* box, const std::string& used);

 private:
  void ConnectHandlers();
  void SetUpResultList();
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void LoadHistoryList(TComboBox& box, const char* fileName);
  void SaveHistoryList(TComboBox& box, const char* fileName);
  void FindMarks(std::string_view text, uint8_t edges, std::vector<MarkRange>& marks) const;

  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<HistoryFiles> history_;
  std::unique_ptr<MatchMarks> marks_;  // the places the rows show marked
};

extern TForm1* Form1;

}  // namespace korvane
