// Lower-casing for the reference scans, done the plain way from the tables as
// data: nothing here comes from the engine's folding code, so one fault cannot
// hide in both. The code page 932 data is the checked-in table the engine's
// CodePage932Folding is built from, which the Windows tests compare with what
// the system builds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::test {

struct ReferenceFolding {
  std::array<bool, 256> lead{};           // bytes that begin a double-byte character
  std::array<unsigned char, 256> single;  // the lower case of each single byte
  std::map<uint16_t, uint16_t> pairs;     // double-byte characters that change

  // Lower-cases a text whose first byte starts a character, characters
  // counted from there; a lead byte with nothing after it stays as it is.
  std::string Fold(std::string_view text) const {
    std::string out(text);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (lead[byte] && i + 1 < text.size()) {
        const auto code =
            static_cast<uint16_t>(byte << 8 | static_cast<unsigned char>(text[i + 1]));
        const auto found = pairs.find(code);
        if (found != pairs.end()) {
          out[i] = static_cast<char>(found->second >> 8);
          out[i + 1] = static_cast<char>(found->second & 0xFF);
        }
        ++i;
      } else if (!lead[byte]) {
        out[i] = static_cast<char>(single[byte]);
      }
    }
    return out;
  }
};

// A to Z become a to z; nothing else changes.
inline std::array<unsigned char, 256> AsciiLowerTable() {
  std::array<unsigned char, 256> single;
  for (int b = 0; b < 256; ++b) {
    single[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
  }
  return single;
}

inline const ReferenceFolding& AsciiReference() {
  static const ReferenceFolding folding{{}, AsciiLowerTable(), {}};
  return folding;
}

// Shift-JIS lead bytes: 0x81-0x9F and 0xE0-0xFC.
inline std::array<bool, 256> ShiftJisLeadBytes() {
  std::array<bool, 256> lead{};
  for (int b = 0; b < 256; ++b) lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return lead;
}

// The lower-casing of a Japanese Windows system, from the checked-in data.
inline const ReferenceFolding& CodePage932Reference() {
  static const ReferenceFolding folding = [] {
    ReferenceFolding f;
    f.lead = ShiftJisLeadBytes();
    for (int b = 0; b < 256; ++b) f.single[b] = static_cast<unsigned char>(b);
#define KORVANE_LOWER_BYTE(byte, lower) f.single[byte] = lower;
#define KORVANE_LOWER_PAIR(character, lower) f.pairs[character] = lower;
#include "engine/codepage/CodePage932Lower.inc"
#undef KORVANE_LOWER_BYTE
#undef KORVANE_LOWER_PAIR
    return f;
  }();
  return folding;
}

}  // namespace korvane::test
