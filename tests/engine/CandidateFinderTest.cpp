#include "engine/find/CandidateFinder.h"

#include <gtest/gtest.h>

#include <random>

#include "support/FilterPlans.h"
#include "support/Foldings.h"
#include "support/ScannerConfigurations.h"

namespace korvane {
namespace {

// The first place at or after `from` where every byte is in the set of its
// offset (see FoldSources.h), found one place at a time.
size_t FirstPlace(const std::vector<ByteSet>& sources, const std::string& haystack, size_t from) {
  for (size_t at = from; at + sources.size() <= haystack.size(); ++at) {
    bool all = true;
    for (size_t i = 0; i < sources.size() && all; ++i) {
      all = sources[i][static_cast<unsigned char>(haystack[at + i])];
    }
    if (all) return at;
  }
  return CandidateFinder::npos;
}

// Needles and haystacks from bytes that fold into each other in code page
// 932 (fullwidth and Cyrillic letters, whose second bytes are ASCII letters),
// at every distance from the ends of the buffer, at every loop version. The
// needles include one whose bytes all have more sources than the vector loops
// compare, and, with A-Z folding, one holding A, which no folding makes. The
// finder's sets are those of FoldSources.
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
      ASSERT_EQ(finder.Sources(), FoldSources(needle, folding->engine));
      test::ForEachSimdLevel([&](SimdLevel) {
        for (size_t from = 0; from <= haystack.size() + 1; from += 1 + pick(30)) {
          ASSERT_EQ(finder.Find(haystack.data(), haystack.size(), from),
                    FirstPlace(finder.Sources(), haystack, from))
              << folding->name << ", round " << round << ", from " << from;
        }
      });
      if (HasFatalFailure()) return;
    }
  }
}

// Whatever two positions the filter tests, the places are the same, and what
// it tallies is every place before the one found where both positions' bytes
// may fold into the needle's but another byte may not. Bytes of Japanese text
// and of letters that fold, every plan of short needles, at every loop version.
TEST(CandidateFinder, EveryPlanFindsTheSamePlacesAndTalliesThoseLetThroughInVain) {
  std::mt19937 random(31);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const std::string alphabet = "aAtT@C \x83\x74\x40\x43\x8b\x82\x84\x52\x6a\x81\x8f\xea";
  const test::Folding& folding = test::CodePage932();
  auto mayStand = [](const CandidateFinder& finder, const std::string& haystack, size_t at,
                     size_t offset) {
    return finder.Sources()[offset][static_cast<unsigned char>(haystack[at + offset])];
  };
  for (int round = 0; round < 120; ++round) {
    std::string haystack(pick(300), ' ');
    for (char& c : haystack) c = alphabet[pick(alphabet.size())];
    std::string needle(2 + pick(round % 5 == 0 ? 30 : 6), ' ');
    for (char& c : needle) c = alphabet[pick(alphabet.size())];
    needle = folding.engine.Fold(needle);
    const CandidateFinder finder(needle, folding.engine);
    for (const FilterPlan& plan :
         test::PlansToTry(finder.Positions(), finder.DefaultPlan(), random)) {
      test::ForEachSimdLevel([&](SimdLevel) {
        for (size_t from = 0; from <= haystack.size() + 1; from += 1 + pick(50)) {
          FilterTally tally;
          const size_t found = finder.Find(plan, haystack.data(), haystack.size(), from, tally);
          ASSERT_EQ(found, FirstPlace(finder.Sources(), haystack, from))
              << "round " << round << ", plan " << plan.first << " " << plan.second;
          uint64_t inVain = 0;
          const size_t end = found != CandidateFinder::npos ? found
                             : haystack.size() >= needle.size()
                                 ? haystack.size() - needle.size() + 1
                                 : 0;
          for (size_t at = from; at < end; ++at) {
            inVain += mayStand(finder, haystack, at, plan.first) &&
                      mayStand(finder, haystack, at, plan.second);
          }
          ASSERT_EQ(tally.candidates, inVain)
              << "round " << round << ", plan " << plan.first << " " << plan.second;
        }
      });
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace korvane
