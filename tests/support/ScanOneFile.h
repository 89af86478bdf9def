// One file "f" held in memory and scanned by the line scanner, and the rows
// expected of it: the fixture of the scanner's table tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/scan/LineScanner.h"
#include "support/MemoryFileSystem.h"
#include "support/RecordingSink.h"
#include "support/SearchChecks.h"

namespace korvane::test {

// The rows the scanner reports for `bytes`, read at most `readLimit` bytes at
// a time, its filter planned by `filterRule`; the file must be closed again
// afterwards.
inline std::vector<Row> ScanOneFile(const std::string& bytes, const std::string& searchText,
                                    bool caseSensitive, const CaseFolding& folding,
                                    size_t blockSize, size_t readLimit = static_cast<size_t>(-1),
                                    const AdaptiveFilter::Rule& filterRule = {}) {
  MemoryFileSystem files;
  files.Add("f", bytes);
  files.SetReadLimit(readLimit);
  RecordingSink sink;
  LineScanner(files, searchText, caseSensitive, folding, blockSize, filterRule)
      .SearchFile("f", sink);
  EXPECT_EQ(LeftOpen(files), "");
  return sink.rows;
}

// Rows of the file "f": (line number, text) pairs.
inline std::vector<Row> Rows(std::initializer_list<std::pair<int64_t, std::string>> rows) {
  std::vector<Row> result;
  for (const auto& [number, text] : rows) result.push_back(Row{"f", number, text});
  return result;
}

}  // namespace korvane::test
