// The search text as the scanner looks for it, prepared once per search and
// shared read-only by every thread that scans: where it may stand in a block of
// text as read, and whether a piece really holds it there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/codepage/CaseFolding.h"
#include "engine/find/CandidateFinder.h"
#include "engine/find/SubstringFinder.h"

namespace korvane {

class Matcher {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // The search text is taken up to its first NUL, untrimmed; when letter case
  // is ignored, it and every piece are lower-cased by `folding`, which must
  // outlive the matcher.
  Matcher(std::string_view searchText, bool caseSensitive, const CaseFolding& folding);
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // False when no piece can ever hold the search text.
  bool CanMatch() const { return canMatch_; }
  // An empty search text: every piece holds it.
  bool MatchesEveryPiece() const { return pattern_.empty(); }
  size_t Length() const { return pattern_.size(); }
  // The search text as it is looked for (lower-cased when case is ignored).
  std::string_view Pattern() const { return pattern_; }
  bool CaseSensitive() const { return caseSensitive_; }
  const CaseFolding& Folding() const { return folding_; }
  // CR LF is left as read when the search text holds no LF: it is then found
  // in such text exactly where it is found with the CRs gone, and the pieces
  // end in the same places (see Pieces.h).
  bool KeepsLineEndCRs() const { return keepLineEndCRs_; }

  // The first place at or after `from` in [text, text + length) where the
  // search text may stand, the whole of it fitting before the end, or npos.
  // The search text must not be empty.
  size_t Find(const char* text, size_t length, size_t from) const {
    FilterTally tally;
    return Find(DefaultPlan(), text, length, from, tally);
  }
  // The same with the filter positions of `plan` (see FilterPlan.h); adds
  // the places that its filter let through in vain to `tally`.
  size_t Find(const FilterPlan& plan, const char* text, size_t length, size_t from,
              FilterTally& tally) const;

  // The bytes that may stand at each offset of the search text, for a plan
  // that fits the text; null when there is nothing to plan (no search text, or
  // one that is found byte by byte or never).
  const PositionBytes* FilterPositions() const;
  // The plan that fits ordinary text.
  FilterPlan DefaultPlan() const;

  // True when the piece [piece, piece + pieceLength), a place found in it at
  // `offset`, holds the search text there, ending within the piece. `scratch`
  // is the caller's room for folding, so that threads can share the matcher.
  bool HoldsAt(const char* piece, size_t pieceLength, size_t offset, std::string& scratch) const;

 private:
  bool FoldsIntoPattern(const char* piece, size_t pieceLength, size_t offset,
                        std::string& scratch) const;

  const CaseFolding& folding_;
  const bool caseSensitive_;
  const std::string pattern_;  // as it is looked for in the (folded) text
  const bool canMatch_;
  const bool keepLineEndCRs_;
  // Case-sensitive, or with A-Z the only letters that change: the pattern is
  // found in the text as read.
  std::optional<SubstringFinder> finder_;
  // Otherwise a character's lower case depends on where it starts, which only
  // its piece tells: places that may hold the pattern are found in the text as
  // read, and the text around each is folded and tested.
  std::optional<CandidateFinder> candidates_;
};

}  // namespace korvane
