#include "engine/find/CandidateFinder.h"

#include <gtest/gtest.h>

#include <random>

#include "support/Foldings.h"
#include "support/ScannerConfigurations.h"

namespace korvane {
namespace {

// The first place at or after `from` where every byte may fold into the
// needle's, found one place at a time.
size_t FirstPlace(const CaseFolding& folding, const std::string& haystack,
                  const std::string& needle, size_t from) {
  for (size_t at = from; at + needle.size() <= haystack.size(); ++at) {
    bool all = true;
    for (size_t i = 0; i < needle.size() && all; ++i) {
      all = folding.CanBecome(static_cast<unsigned char>(haystack[at + i]),
                              static_cast<unsigned char>(needle[i]));
    }
    if (all) return at;
  }
  return CandidateFinder::npos;
}

// Needles and haystacks from bytes that fold into each other in code page
// 932 (fullwidth and Cyrillic letters, whose second bytes are ASCII letters),
// at every distance from the ends of the buffer, at every loop version. The
// needles include one whose bytes all have more sources than the vector loops
// compare, and, with A-Z folding, one holding A, which no folding makes.
TEST(CandidateFinder, FindsThePlacesWhereEveryByteMayFoldIntoTheNeedle) {
  std::mt19937 random(4);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const std::string alphabet = "aAjJqQ \x82\x84\x8b\x6a\x71\x41\x81\x87\xfa\xee\x60";
  const std::string fixedNeedles[] = {"\x81\x81", "A", "\x82\x8b\x82\x8f"};
  for (const test::Folding* folding : {&test::Ascii(), &test::CodePage932()}) {
    for (int round = 0; round < 300; ++round) {
      std::string haystack(pick(200), ' ');
      for (char& c : haystack) c = alphabet[pick(alphabet.size())];
      std::string needle;
      if (round < 3) {
        needle = fixedNeedles[round];
      } else {
        needle.resize(1 + pick(round % 4 == 0 ? 40 : 5));
        for (char& c : needle) c = alphabet[pick(alphabet.size())];
        needle = folding->engine.Fold(needle);
      }
      const CandidateFinder finder(needle, folding->engine);
      test::ForEachSimdLevel([&](SimdLevel) {
        for (size_t from = 0; from <= haystack.size() + 1; from += 1 + pick(30)) {
          ASSERT_EQ(finder.Find(haystack.data(), haystack.size(), from),
                    FirstPlace(folding->engine, haystack, needle, from))
              << folding->name << ", round " << round << ", from " << from;
        }
      });
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace korvane
