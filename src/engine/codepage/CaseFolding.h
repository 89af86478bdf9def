// The one length-keeping lower-casing that is applied alike to the search text
// and to the pieces of the files when letter case is to be ignored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/codepage/CodePage.h"

namespace korvane {

class CaseFolding {
 public:
  using BytePair = std::pair<uint8_t, uint8_t>;
  using CharacterPair = std::pair<uint16_t, uint16_t>;

  // A to Z become a to z; every other byte stays.
  static CaseFolding AsciiLetters();

  // `single[b]` is the lower case of the single-byte character b. `pairs` maps a
  // double-byte character (lead byte << 8 | second byte) to its lower case; it
  // holds only the characters that change. Control bytes and line feeds never
  // change, whatever the tables say.
  CaseFolding(const CodePage& codePage, const std::array<unsigned char, 256>& single,
              const std::vector<CharacterPair>& pairs);

  // True when only A-Z change: then no byte's case depends on its neighbours.
  bool IsAsciiLettersOnly() const { return asciiLettersOnly_; }

  const CodePage& Characters() const { return codePage_; }

  // Lower-cases a whole string, characters counted from its start.
  std::string Fold(std::string_view text) const;

  // Lower-cases [in, in + length) into `out`, `in` being the start of a piece:
  // a double-byte character never spans the end of a piece, so characters are
  // counted afresh from each piece's start, as when each piece is folded alone.
  void FoldPieces(const char* in, size_t length, char* out) const;

  // The single bytes and the double-byte characters that change, in code
  // order: the folding as data.
  std::vector<BytePair> ChangedBytes() const;
  std::vector<CharacterPair> ChangedCharacters() const;

  bool operator==(const CaseFolding& other) const;

 private:
  CaseFolding() = default;

  CodePage codePage_;
  std::array<unsigned char, 256> single_{};
  // Lower case of each double-byte character, indexed by its two bytes; empty
  // for code pages without double-byte characters.
  std::shared_ptr<const std::vector<uint16_t>> pairs_;
  bool asciiLettersOnly_ = false;
};

}  // namespace korvane
