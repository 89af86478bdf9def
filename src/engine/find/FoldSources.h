// The bytes of text as read that may stand at each offset of a place where
// the text, once lower-cased, holds a lower-cased search text. Each byte of a
// text is a single-byte character, the first byte of a double-byte one or its
// second, and lower-cases with its character: so a byte may stand at an
// offset only if it lower-cases there as a character of its own, or as part
// of a character that lower-cases into the search text's bytes at that
// offset and at its neighbour. The neighbour narrows the sets a great deal
// in Japanese text: the second byte of a katakana may come from a Cyrillic
// letter's second byte only when the katakana's lead byte is Cyrillic's.
#pragma once

#include <bitset>
#include <string_view>
#include <vector>

#include "engine/codepage/CaseFolding.h"

namespace korvane {

using ByteSet = std::bitset<256>;

// For each offset of `foldedNeedle` (lower-cased by `folding`), the bytes
// that may stand there; an empty set means that no text lower-cases to it.
std::vector<ByteSet> FoldSources(std::string_view foldedNeedle, const CaseFolding& folding);

}  // namespace korvane
