// The main window's history: the lists of the search text box and the folder
// box, each kept in a file of its own beside the program.
#include "SrchFrmF.h"

#include <string>
#include <vector>

#include "AppTexts.h"
#include "engine/history/History.h"
#include "platform/Platform.h"

namespace korvane {

void TForm1::LoadHistory() {
  LoadHistoryList(*cmbFindText, kSearchTextHistoryFile);
  LoadHistoryList(*cmbDir, kFolderHistoryFile);
}

// The texts the run was started with, which the boxes still hold.
void TForm1::SaveHistory(const SearchOptions& run) {
  UpdateHistory(cmbFindText, run.SearchText);
  UpdateHistory(cmbDir, run.FolderText);
  SaveHistoryList(*cmbFindText, kSearchTextHistoryFile);
  SaveHistoryList(*cmbDir, kFolderHistoryFile);
}

void TForm1::UpdateHistory(TComboBox* box, const std::string& used) {
  UpdateMostRecentlyUsed(box->Items(), used);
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

}  // namespace korvane
