#include "engine/find/Matcher.h"

#include <algorithm>

#include "engine/pieces/Pieces.h"
#include "engine/texts/ByteText.h"

namespace korvane {
namespace {

std::string PreparePattern(std::string_view searchText, bool caseSensitive,
                           const CaseFolding& folding) {
  const std::string_view text = UpToFirstNul(searchText);
  return caseSensitive ? std::string(text) : folding.Fold(text);
}

// A piece holds no CR and no Ctrl-Z, at most one line feed (its last byte),
// and at most kMaxPieceLength bytes.
bool PieceCanHold(std::string_view pattern) {
  const size_t lineFeed = pattern.find('\n');
  return pattern.size() <= kMaxPieceLength && pattern.find('\r') == pattern.npos &&
         pattern.find(kCtrlZ) == pattern.npos &&
         (lineFeed == pattern.npos || lineFeed == pattern.size() - 1);
}

}  // namespace

Matcher::Matcher(std::string_view searchText, bool caseSensitive, const CaseFolding& folding)
    : folding_(folding),
      caseSensitive_(caseSensitive),
      pattern_(PreparePattern(searchText, caseSensitive, folding)),
      canMatch_(PieceCanHold(pattern_)),
      keepLineEndCRs_(pattern_.find('\n') == std::string::npos) {
  if (!canMatch_ || pattern_.empty()) return;
  if (caseSensitive || folding.IsAsciiLettersOnly()) {
    finder_.emplace(pattern_, !caseSensitive);
  } else {
    candidates_.emplace(pattern_, folding);
  }
}

size_t Matcher::Find(const FilterPlan& plan, const char* text, size_t length, size_t from,
                     FilterTally& tally) const {
  const size_t at = candidates_ ? candidates_->Find(plan, text, length, from, tally)
                                : finder_->Find(plan, text, length, from, tally);
  return at == SubstringFinder::npos ? npos : at;
}

const PositionBytes* Matcher::FilterPositions() const {
  // One byte is tested alone, whatever the plan.
  if (pattern_.size() < 2) return nullptr;
  if (candidates_) return candidates_->Positions().empty() ? nullptr : &candidates_->Positions();
  return finder_ ? &finder_->Positions() : nullptr;
}

FilterPlan Matcher::DefaultPlan() const {
  if (candidates_) return candidates_->DefaultPlan();
  return finder_ ? finder_->DefaultPlan() : FilterPlan{};
}

bool Matcher::HoldsAt(const char* piece, size_t pieceLength, size_t offset,
                      std::string& scratch) const {
  // A place that runs over the cut of a long line is not in this piece.
  if (offset + pattern_.size() > pieceLength) return false;
  return !candidates_ || FoldsIntoPattern(piece, pieceLength, offset, scratch);
}

bool Matcher::FoldsIntoPattern(const char* piece, size_t pieceLength, size_t offset,
                               std::string& scratch) const {
  // The place's last byte may begin a character that the piece goes on with:
  // folded as a whole, that character can change the byte, so the folding
  // takes in the byte after it as well.
  const size_t end = std::min(offset + pattern_.size() + 1, pieceLength);
  // Folded from `start`, a character taken to start there.
  auto holdsFoldedFrom = [&](size_t start) {
    scratch.resize(end - start);
    folding_.FoldPieces(piece + start, end - start, scratch.data());
    return std::string_view(scratch).substr(offset - start, pattern_.size()) == pattern_;
  };
  // Characters start at the piece's start and after every byte that cannot
  // begin a double-byte character: such a byte is a character of its own or
  // ends one.
  const CodePage& characters = folding_.Characters();
  auto mayLead = [&](size_t at) {
    return characters.IsLeadByte(static_cast<unsigned char>(piece[at]));
  };
  if (offset == 0 || !mayLead(offset - 1)) return holdsFoldedFrom(offset);
  // Otherwise a character starts either at `offset` or at the byte before it,
  // which then holds the place's first byte as its second. Both are folded:
  // in double-byte text they nearly always agree, and the answer is then the
  // same whichever is true, without looking further back.
  const bool fromOffset = holdsFoldedFrom(offset);
  if (fromOffset == holdsFoldedFrom(offset - 1)) return fromOffset;
  // They differ: the run of bytes that may begin a character tells which,
  // from the last byte before it that cannot.
  size_t start = offset - 1;
  while (start > 0 && mayLead(start - 1)) --start;
  return holdsFoldedFrom(start);
}

}  // namespace korvane
