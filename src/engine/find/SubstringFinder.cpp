/*
 * Picks which two needle bytes to filter on and searches a buffer with them. The constructor ranks
 * the needle's bytes by rarity into a default plan and prepares a filter for each offset, so that
 * Find can take its two filters straight from whichever plan it is given. The shared search loop
 * then tests those two bytes at many places and calls Verify only where both pass.
 */
#include "engine/find/SubstringFinder.h"

#include <cstring>

#include "engine/find/ByteOrCaseLanes.h"
#include "engine/find/TwoPositionFilter.h"

namespace korvane {

// The underscore ranks with the common letters: it is rare in prose, but the
// names it joins are looked for in source files, where it is among the most
// frequent bytes.
int ByteCommonness(unsigned char byte) {
  static const char kByFrequency[] =
      " etaoinsr_hldcumfpgwybvkxjqz\nETAOINSRHLDCUMFPGWYBVKXJQZ0123456789.,;:()=\"'-/"
      "*{}<>#\t[]+&!%";
  // strchr also matches the terminator, so NUL needs its own test below. A space scores 1000, 'e'
  // 999; bytes from 0x80 up come just below the last listed one, and other unlisted bytes score 0,
  // the rarest.
  const char* at = std::strchr(kByFrequency, static_cast<char>(byte));
  const int length = static_cast<int>(sizeof(kByFrequency) - 1);
  if (byte != 0 && at != nullptr) return 1000 - static_cast<int>(at - kByFrequency);
  return byte >= 0x80 ? 1000 - length - 1 : 0;
}

namespace {

bool IsLowerLetter(unsigned char byte) {
  return byte >= 'a' && byte <= 'z';
}

unsigned char AsciiLower(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + 32) : byte;
}

using FilterByte = SubstringFinder::FilterByte;

// A byte passes at a filter position when it is the needle's byte there, in
// either case for a letter when caseless.
struct ByteTest : ByteOrCaseLanes<FilterByte> {
  const std::string& needle;
  bool caseless;
  const FilterByte& first;
  const FilterByte& second;
  mutable size_t verified = 0;  // candidates checked

  static bool Accepts(const FilterByte& position, unsigned char byte) {
    // With caseBit 0x20, 'K' (0x4B) becomes 'k' (0x6B) and passes.
    return (byte | position.caseBit) == position.byte;
  }

  bool Verify(const char* candidate) const {
    ++verified;
    if (!caseless) return std::memcmp(candidate, needle.data(), needle.size()) == 0;
    // Only the buffer's byte is lowered, so a capital in a caseless needle would never match.
    for (size_t i = 0; i < needle.size(); ++i) {
      if (AsciiLower(static_cast<unsigned char>(candidate[i])) !=
          static_cast<unsigned char>(needle[i])) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace

SubstringFinder::SubstringFinder(std::string needle, bool asciiCaseless)
    : needle_(std::move(needle)), caseless_(asciiCaseless) {
  auto commonness = [&](size_t i) {
    const auto byte = static_cast<unsigned char>(needle_[i]);
    // Caseless, a letter stands for both its cases.
    return ByteCommonness(byte) +
           ((caseless_ && IsLowerLetter(byte)) ? ByteCommonness(byte - 32) : 0);
  };
  size_t firstOffset = 0;
  for (size_t i = 1; i < needle_.size(); ++i) {
    if (commonness(i) < commonness(firstOffset)) firstOffset = i;
  }
  size_t secondOffset = firstOffset;
  // Equal on offsets means no second is chosen yet. Case-sensitive "the" scores 998, 990, 999 and
  // gives the plan {1, 0}; a one-byte needle keeps offset 0 for both.
  for (size_t i = 0; i < needle_.size(); ++i) {
    if (i == firstOffset) continue;
    if (secondOffset == firstOffset || commonness(i) < commonness(secondOffset)) {
      secondOffset = i;
    }
  }
  defaultPlan_ = {firstOffset, secondOffset};
  for (size_t i = 0; i < needle_.size(); ++i) filters_.push_back(FilterAt(i));
  for (unsigned char byte : needle_) {
    if (caseless_ && IsLowerLetter(byte)) {
      positions_.push_back({static_cast<unsigned char>(byte - 32), byte});
    } else {
      positions_.push_back({byte});
    }
  }
}

FilterByte SubstringFinder::FilterAt(size_t offset) const {
  const auto byte = static_cast<unsigned char>(needle_[offset]);
  // Only letters get the case bit: on '{' it would let '[' through as well.
  return FilterByte{offset, byte,
                    static_cast<unsigned char>((caseless_ && IsLowerLetter(byte)) ? 0x20 : 0)};
}

size_t SubstringFinder::Find(const FilterPlan& plan, const char* haystack, size_t length,
                             size_t from, FilterTally& tally) const {
  const size_t size = needle_.size();
  // The size is compared first, since length - size would wrap around for a needle longer than the
  // buffer.
  if (size > length || from > length - size) return npos;
  const size_t lastCandidate = length - size;

  if (size == 1 && !caseless_) {
    const void* at = std::memchr(haystack + from, needle_[0], length - from);
    return at ? static_cast<const char*>(at) - haystack : npos;
  }

  static_assert(npos == filter::kNone);
  // The plan's offsets index filters_ unchecked, so both must lie within the needle.
  const ByteTest test{{}, needle_, caseless_, filters_[plan.first], filters_[plan.second]};
  const size_t found = filter::FindVerified(test, haystack, from, lastCandidate);
  // A match was verified too but not in vain: five checks ending in a find add four.
  tally.candidates += test.verified - (found != npos ? 1 : 0);
  return found;
}

}  // namespace korvane
