/*
 * Builds the code page 932 folding once, on first use, by expanding the entries of a data file
 * into statements that fill the two tables.
 */
#include "engine/codepage/CodePage932Folding.h"

#include <array>
#include <vector>

namespace korvane {

const CaseFolding& CodePage932Folding() {
  static const CaseFolding folding = [] {
    std::array<unsigned char, 256> single;
    // Bytes that the data does not name keep their own value.
    for (int b = 0; b < 256; ++b) single[b] = static_cast<unsigned char>(b);
    std::vector<CaseFolding::CharacterPair> pairs;
#define KORVANE_LOWER_BYTE(byte, lower) single[byte] = lower;
#define KORVANE_LOWER_PAIR(character, lower) pairs.emplace_back(character, lower);
#include "engine/codepage/CodePage932Lower.inc"
#undef KORVANE_LOWER_BYTE
#undef KORVANE_LOWER_PAIR
    return CaseFolding(CodePage::ShiftJis(), single, pairs);
  }();
  return folding;
}

}  // namespace korvane
