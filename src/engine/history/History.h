// The search history: the most-recently-used update of a list, the file format
// of a list, and where the files are kept.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codepage/CodePage.h"

namespace korvane {

constexpr size_t kHistoryCapacity = 10;
inline constexpr char kSearchTextHistoryFile[] = "str.rrk";
inline constexpr char kFolderHistoryFile[] = "holder.rrk";

// Puts `text` on top of the list unless the list holds it already (compared
// byte for byte; then nothing moves), and keeps the first kHistoryCapacity
// entries. `List` offers Count(), Strings(i), Insert(i, text) and Delete(i).
template <typename List>
void UpdateMostRecentlyUsed(List& list, std::string_view text) {
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Strings(i) == text) return;
  }
  list.Insert(0, text);
  while (list.Count() > static_cast<int>(kHistoryCapacity)) list.Delete(list.Count() - 1);
}

// The entries of a history file: one per line; CR, LF and CR LF end a line,
// LF CR ends two; the first NUL ends the text; no line end at the very end
// adds no empty entry.
std::vector<std::string> ParseHistory(std::string_view bytes);

// Every entry followed by CR LF.
std::string FormatHistory(const std::vector<std::string>& entries);

// The history file `name` beside the executable: the executable's folder (a
// drive's root keeps its backslash), a backslash and the name.
std::string HistoryFilePath(std::string_view executablePath, std::string_view name,
                            const CodePage& codePage);

// An error of the history files, with the message the user sees.
class HistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The messages, with the history file's full path in them.
std::string CannotOpenMessage(std::string_view path);
std::string CannotCreateMessage(std::string_view path);
std::string WriteErrorMessage();

// The operating system's side of the history files.
class HistoryFiles {
 public:
  virtual ~HistoryFiles() = default;
  virtual std::string ExecutablePath() = 0;
  // True for a file; a directory of that name counts as none.
  virtual bool FileExists(const std::string& path) = 0;
  // The file's bytes; HistoryError with CannotOpenMessage when it cannot be
  // opened (others may read it meanwhile, nobody may write it) or read.
  virtual std::string ReadAll(const std::string& path) = 0;
  // Replaces the file's content as a whole: the old content stays until the
  // new one is complete. HistoryError with CannotCreateMessage or
  // WriteErrorMessage on failure; no temporary file is left behind.
  virtual void Replace(const std::string& path, std::string_view content) = 0;
};

}  // namespace korvane
