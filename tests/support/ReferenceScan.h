// The line scan done the plain way, byte by byte, as a C runtime's text-mode
// stream and fgets with a 1024-byte buffer would do it. The fast scanner is
// checked against it. Its helpers are its own, not the engine's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "RecordingSink.h"
#include "ReferenceFolding.h"

namespace korvane::test {

inline std::string BeforeNul(const std::string& text) {
  std::string before;
  for (char c : text) {
    if (c == '\0') break;
    before += c;
  }
  return before;
}

inline std::string WithoutBlanksAndControlsAtEnds(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

inline std::vector<Row> ReferenceScan(const std::string& path, std::string_view bytes,
                                      std::string_view searchText, bool caseSensitive,
                                      const ReferenceFolding& folding) {
  std::string text;  // the text-mode view
  for (char c : bytes) {
    if (c == 0x1A) break;
    if (c != '\r') text += c;
  }
  std::string pattern = BeforeNul(std::string(searchText));
  if (!caseSensitive) pattern = folding.Fold(pattern);

  std::vector<Row> rows;
  int64_t counter = 0;
  for (size_t pos = 0; pos < text.size();) {
    std::string piece;
    while (pos < text.size() && piece.size() < 1023) {
      piece += text[pos++];
      if (piece.back() == '\n') break;
    }
    const std::string kept = BeforeNul(piece);
    const std::string test = caseSensitive ? kept : folding.Fold(kept);
    if (test.find(pattern) != std::string::npos) {
      rows.push_back(Row{path, counter + 1, WithoutBlanksAndControlsAtEnds(kept)});
    }
    ++counter;
  }
  return rows;
}

}  // namespace korvane::test
