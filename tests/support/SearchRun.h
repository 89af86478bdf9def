// Walks a folder and scans its files as a search run does, keeping the rows.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "RecordingSink.h"
#include "engine/folders/FolderSpec.h"
#include "engine/folders/FolderWalk.h"
#include "engine/scan/LineScanner.h"
#include "platform/Platform.h"

namespace korvane::test {

class SearchRun final : public WalkVisitor {
 public:
  SearchRun(FileSystem& files, std::string_view searchText, bool includeSubfolders = true,
            size_t blockSize = LineScanner::kDefaultBlockSize)
      : files_(files),
        scanner_(files, searchText, true, AnsiCaseFolding(), blockSize),
        includeSubfolders_(includeSubfolders) {}

  // From a start folder and a mask.
  std::vector<Row> Walk(const std::string& folder, const std::string& mask = "*.*") {
    FolderWalk(files_, includeSubfolders_, *this).Walk(folder, mask);
    return sink_.rows;
  }
  // From the folder box's text.
  std::vector<Row> Run(const std::string& folderText) {
    const FolderSpec parsed = ParseFolderText(folderText, AnsiCodePage());
    return Walk(parsed.StartFolder, parsed.Mask);
  }

  void SearchFile(const std::string& path) override {
    ++files;
    if (beforeEachFile) beforeEachFile();
    scanner_.SearchFile(path, sink_);
  }

  size_t files = 0;                      // handed to the scan so far
  std::function<void()> beforeEachFile;  // for tests that watch the run

 private:
  FileSystem& files_;
  LineScanner scanner_;
  bool includeSubfolders_;
  RecordingSink sink_;
};

// The paths of the rows, sorted: for trees whose enumeration order is the
// file system's.
inline std::vector<std::string> SortedPaths(const std::vector<Row>& rows) {
  std::vector<std::string> paths;
  for (const Row& row : rows) paths.push_back(row.Path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace korvane::test
