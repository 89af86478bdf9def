// Where the search text stands in a row's text: the parts the result list
// draws marked. A row keeps only its trimmed text, so what the search saw
// beyond the text's two ends is kept as two bits (TrimmedEdges), enough to
// find exactly the places the search found that show in the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codepage/CaseFolding.h"
#include "engine/find/Matcher.h"
#include "text/MarkRange.h"

namespace korvane {

// Bits of SearchHit::MatchEdges.
enum : uint8_t {
  // The bytes trimmed before the text end with the search text's leading
  // blanks and controls, so a place of the search text may begin there.
  kMatchBeginsBeforeText = 1,
  // The bytes trimmed after the text begin with the search text's trailing
  // blanks and controls (a line feed included), so a place may end there.
  kMatchEndsAfterText = 2,
};

// The bits above for a piece's `kept` text (up to its first NUL) and the row's
// `text`, the view of `kept` that trimming left; `pattern` is the search text
// as the matcher looks for it (lower-cased when case is ignored: blanks and
// controls never change).
uint8_t TrimmedEdges(std::string_view pattern, std::string_view kept, std::string_view text);

class MatchMarks {
 public:
  // The places the search with `matcher` finds: its text as prepared for the
  // search (copied) and its case flag and folding (which must outlive this).
  explicit MatchMarks(const Matcher& matcher);

  // Every place of the search text in the row's `text`, given the row's
  // MatchEdges: the visible part of each, widened to whole characters, places
  // that overlap or touch joined, in order. Nothing for an empty search text.
  void Find(std::string_view text, uint8_t edges, std::vector<MarkRange>& marks) const;

 private:
  const CaseFolding& folding_;
  const bool caseSensitive_;
  const std::string pattern_;   // as the search looks for it
  const size_t leadingBlanks_;  // bytes <= 0x20 at the pattern's start
  const size_t trailingBlanks_;
  std::string mutable around_;  // the text with its edges, then folded
};

}  // namespace korvane
