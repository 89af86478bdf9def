// Finds a byte string in a buffer. It filters candidate positions on two of
// the needle's rarest bytes, many positions at a time, and compares only there.
#pragma once

#include <cstddef>
#include <string>

namespace korvane {

// How often a byte turns up in ordinary text and source files: higher is more
// common. Only the order matters; it picks the bytes to filter on.
int ByteCommonness(unsigned char byte);

class SubstringFinder {
 public:
  // With `asciiCaseless`, the needle must be lower-case already, and A-Z in the
  // buffer match a-z in the needle.
  SubstringFinder(std::string needle, bool asciiCaseless);

  // The first position at or after `from` where the whole needle occurs in
  // [haystack, haystack + length), or npos. The needle must not be empty.
  size_t Find(const char* haystack, size_t length, size_t from) const;

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  std::string needle_;
  bool caseless_;
  size_t firstOffset_ = 0;  // offsets of the two filter bytes in the needle
  size_t secondOffset_ = 0;
  unsigned char firstByte_ = 0, secondByte_ = 0;
  unsigned char firstCaseBit_ = 0, secondCaseBit_ = 0;  // 0x20 for letters when caseless
};

}  // namespace korvane
