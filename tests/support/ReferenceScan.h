// The line scan done the plain way, byte by byte, as a C runtime's text-mode
// stream and fgets with a 1024-byte buffer would do it. The fast scanner is
// checked against it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "RecordingSink.h"
#include "engine/ByteText.h"
#include "engine/CaseFolding.h"

namespace korvane::test {

inline std::vector<Row> ReferenceScan(const std::string& path, std::string_view bytes,
                                      std::string_view searchText, bool caseSensitive,
                                      const CaseFolding& folding) {
  std::string text;  // the text-mode view
  for (char c : bytes) {
    if (c == 0x1A) break;
    if (c != '\r') text += c;
  }
  std::string pattern(UpToFirstNul(searchText));
  if (!caseSensitive) pattern = folding.Fold(pattern);

  std::vector<Row> rows;
  int64_t counter = 0;
  for (size_t pos = 0; pos < text.size();) {
    std::string piece;
    while (pos < text.size() && piece.size() < 1023) {
      piece += text[pos++];
      if (piece.back() == '\n') break;
    }
    const std::string kept(UpToFirstNul(piece));
    const std::string test = caseSensitive ? kept : folding.Fold(kept);
    if (test.find(pattern) != std::string::npos) {
      rows.push_back(Row{path, counter + 1, std::string(TrimBlanksAndControls(kept))});
    }
    ++counter;
  }
  return rows;
}

}  // namespace korvane::test
