/*
 * Lower-cases text through lookup tables without changing its length. The constructor drops table
 * entries that would move a character or line boundary. Fold and FoldPieces then walk the bytes,
 * taking a lead byte and its follower through the pair table and other bytes through the
 * single-byte table. Neither table changes after construction, so copies can share the pair table.
 */
#include "engine/codepage/CaseFolding.h"

#include "engine/pieces/Pieces.h"

namespace korvane {
namespace {

bool IsStructural(unsigned char byte) {
  return byte < 0x20;
}

}  // namespace

CaseFolding CaseFolding::AsciiLetters() {
  CaseFolding folding;
  for (int b = 0; b < 256; ++b) {
    folding.single_[b] = static_cast<unsigned char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
  }
  folding.asciiLettersOnly_ = true;
  return folding;
}

CaseFolding::CaseFolding(const CodePage& codePage, const std::array<unsigned char, 256>& single,
                         const std::vector<CharacterPair>& pairs)
    : codePage_(codePage), single_(single) {
  // Both sides of a mapping are checked: an entry taking 0x41 to 0x0A is undone, or folding would
  // create a line feed.
  for (int b = 0; b < 256; ++b) {
    // A lead byte on its own (cut off by the end of a text) stays as it is.
    if (IsStructural(static_cast<unsigned char>(b)) || IsStructural(single_[b]) ||
        codePage.IsLeadByte(static_cast<unsigned char>(b))) {
      single_[b] = static_cast<unsigned char>(b);
    }
  }
  if (codePage.HasDoubleByteCharacters()) {
    // Starts as the identity over all 16-bit codes, so pairs not listed fold to themselves and a
    // lookup needs no range check.
    auto table = std::make_shared<std::vector<uint16_t>>(65536);
    for (size_t code = 0; code < table->size(); ++code)
      (*table)[code] = static_cast<uint16_t>(code);
    for (const auto& [from, to] : pairs) {
      // Both sides need a lead byte so that folded text splits into the same characters. With
      // ShiftJis, 0x8260 to 0x4160 is dropped, as 0x41 is no lead byte.
      const bool keepsShape = codePage.IsLeadByte(from >> 8) && codePage.IsLeadByte(to >> 8) &&
                              !IsStructural(from & 0xFF) && !IsStructural(to & 0xFF);
      if (keepsShape) (*table)[from] = to;
    }
    pairs_ = std::move(table);
  }
  // A pair table rules this out even if it changes nothing, since characters must still be told
  // apart.
  asciiLettersOnly_ = !pairs_;
  for (int b = 0; b < 256 && asciiLettersOnly_; ++b) {
    const int expected = (b >= 'A' && b <= 'Z') ? b + 32 : b;
    asciiLettersOnly_ = single_[b] == expected;
  }
}

std::vector<CaseFolding::BytePair> CaseFolding::ChangedBytes() const {
  std::vector<BytePair> changed;
  for (int b = 0; b < 256; ++b) {
    if (single_[b] != b) changed.emplace_back(static_cast<uint8_t>(b), single_[b]);
  }
  return changed;
}

std::vector<CaseFolding::CharacterPair> CaseFolding::ChangedCharacters() const {
  std::vector<CharacterPair> changed;
  if (!pairs_) return changed;
  for (unsigned code = 0; code < pairs_->size(); ++code) {
    if ((*pairs_)[code] != code) changed.emplace_back(static_cast<uint16_t>(code), (*pairs_)[code]);
  }
  return changed;
}

// Pair tables are compared by content, not by pointer. Lead bytes count too, as they decide which
// table a byte goes through.
bool CaseFolding::operator==(const CaseFolding& other) const {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (codePage_.IsLeadByte(byte) != other.codePage_.IsLeadByte(byte)) return false;
  }
  const bool samePairs =
      (!pairs_ && !other.pairs_) || (pairs_ && other.pairs_ && *pairs_ == *other.pairs_);
  return single_ == other.single_ && samePairs;
}

std::string CaseFolding::Fold(std::string_view text) const {
  std::string folded(text.size(), '\0');
  const std::vector<uint16_t>* pairs = pairs_.get();
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (pairs && codePage_.IsLeadByte(byte) && i + 1 < text.size()) {
      const uint16_t lower = (*pairs)[byte << 8 | static_cast<unsigned char>(text[i + 1])];
      folded[i] = static_cast<char>(lower >> 8);
      folded[i + 1] = static_cast<char>(lower & 0xFF);
      i += 2;
    } else {
      folded[i] = static_cast<char>(single_[byte]);
      ++i;
    }
  }
  return folded;
}

void CaseFolding::FoldPieces(const char* in, size_t length, char* out) const {
  const std::vector<uint16_t>* pairs = pairs_.get();
  size_t column = 0;  // offset within the current piece
  for (size_t i = 0; i < length;) {
    const auto byte = static_cast<unsigned char>(in[i]);
    // A lead byte in a piece's last column, or before a line feed, falls to the single-byte branch
    // and stays unchanged.
    const bool pairFits = pairs && codePage_.IsLeadByte(byte) && i + 1 < length &&
                          column + 1 < kMaxPieceLength && in[i + 1] != '\n';
    if (pairFits) {
      const uint16_t lower = (*pairs)[byte << 8 | static_cast<unsigned char>(in[i + 1])];
      out[i] = static_cast<char>(lower >> 8);
      out[i + 1] = static_cast<char>(lower & 0xFF);
      i += 2;
      column += 2;
    } else {
      out[i] = static_cast<char>(single_[byte]);
      ++i;
      ++column;
      if (byte == '\n') column = 0;
    }
    // Equality suffices: a pair is taken only with two columns left, so the column never jumps
    // past the limit.
    if (column == kMaxPieceLength) column = 0;
  }
}

}  // namespace korvane
