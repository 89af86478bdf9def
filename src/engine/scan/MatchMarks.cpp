#include "engine/scan/MatchMarks.h"

#include <algorithm>

#include "engine/texts/ByteText.h"

namespace korvane {
namespace {

bool IsTrimmed(char byte) {
  return static_cast<unsigned char>(byte) <= 0x20;
}

size_t LeadingBlanks(std::string_view pattern) {
  return std::find_if_not(pattern.begin(), pattern.end(), IsTrimmed) - pattern.begin();
}

size_t TrailingBlanks(std::string_view pattern) {
  return std::find_if_not(pattern.rbegin(), pattern.rend(), IsTrimmed) - pattern.rbegin();
}

}  // namespace

// A place that runs into the trimmed bytes before the text holds there only
// bytes <= 0x20, and the text begins with a byte above 0x20: so the place
// holds exactly the pattern's leading blanks there. Likewise after the text.
// A pattern of blanks alone can show nothing in the trimmed bytes.
uint8_t TrimmedEdges(std::string_view pattern, std::string_view kept, std::string_view text) {
  const size_t leading = LeadingBlanks(pattern);
  if (leading == pattern.size()) return 0;
  const size_t trailing = TrailingBlanks(pattern);
  if (leading == 0 && trailing == 0) return 0;
  const size_t before = static_cast<size_t>(text.data() - kept.data());
  const size_t after = before + text.size();
  uint8_t edges = 0;
  if (leading > 0 && before >= leading &&
      kept.substr(before - leading, leading) == pattern.substr(0, leading)) {
    edges |= kMatchBeginsBeforeText;
  }
  if (trailing > 0 && kept.size() - after >= trailing &&
      kept.substr(after, trailing) == pattern.substr(pattern.size() - trailing)) {
    edges |= kMatchEndsAfterText;
  }
  return edges;
}

MatchMarks::MatchMarks(const Matcher& matcher)
    : folding_(matcher.Folding()),
      caseSensitive_(matcher.CaseSensitive()),
      pattern_(matcher.Pattern()),
      leadingBlanks_(LeadingBlanks(pattern_)),
      trailingBlanks_(TrailingBlanks(pattern_)) {}

void MatchMarks::Find(std::string_view text, uint8_t edges, std::vector<MarkRange>& marks) const {
  marks.clear();
  if (pattern_.empty()) return;
  // The text with what the search saw at its ends, as far as a place can
  // reach into them: blanks and controls begin no character and never change
  // case, so the characters and their folding are those of the piece.
  const size_t before = (edges & kMatchBeginsBeforeText) ? leadingBlanks_ : 0;
  const size_t after = (edges & kMatchEndsAfterText) ? trailingBlanks_ : 0;
  around_.assign(pattern_, 0, before);
  around_.append(text);
  around_.append(pattern_, pattern_.size() - after, after);
  if (!caseSensitive_) folding_.FoldPieces(around_.data(), around_.size(), around_.data());

  const std::vector<size_t> starts = folding_.Characters().CharacterStarts(text);
  // The character holding byte `at` of the text, as its start and end.
  const auto characterStart = [&](size_t at) {
    return *(std::upper_bound(starts.begin(), starts.end(), at) - 1);
  };
  const auto characterEnd = [&](size_t at) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), at);
    return next == starts.end() ? text.size() : *next;
  };
  for (size_t at = around_.find(pattern_); at != std::string::npos;
       at = around_.find(pattern_, at + 1)) {
    const size_t placeEnd = at + pattern_.size();
    if (placeEnd <= before || at >= before + text.size()) continue;  // nothing of it shows
    const size_t begin = std::max(at, before) - before;
    const size_t end = std::min(placeEnd - before, text.size());
    const MarkRange mark{characterStart(begin), characterEnd(end - 1)};
    if (!marks.empty() && mark.Begin <= marks.back().End) {
      marks.back().End = std::max(marks.back().End, mark.End);
    } else {
      marks.push_back(mark);
    }
  }
}

}  // namespace korvane
