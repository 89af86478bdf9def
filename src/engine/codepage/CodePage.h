// The ANSI code page's view of bytes: which bytes begin a double-byte character.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace korvane {

class CodePage {
 public:
  // A code page without double-byte characters (single-byte code pages, UTF-8).
  CodePage() { leadBytes_.fill(false); }
  explicit CodePage(const std::array<bool, 256>& leadBytes) : leadBytes_(leadBytes) {}

  // Japanese Shift-JIS (code page 932): lead bytes 0x81-0x9F and 0xE0-0xFC.
  static CodePage ShiftJis();

  bool IsLeadByte(unsigned char byte) const { return leadBytes_[byte]; }
  bool HasDoubleByteCharacters() const;

  // Start offsets of the characters of `text`, in order. A lead byte at the very
  // end has no second byte and counts as a character of its own.
  std::vector<size_t> CharacterStarts(std::string_view text) const;

  // Offset of the last single-byte character equal to one of `bytes`, or npos.
  // A byte that is the second byte of a double-byte character never counts.
  size_t FindLastSingleByte(std::string_view text, std::string_view bytes) const;

 private:
  std::array<bool, 256> leadBytes_;
};

}  // namespace korvane
