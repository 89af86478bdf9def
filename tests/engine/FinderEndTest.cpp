#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/find/CandidateFinder.h"
#include "engine/find/SubstringFinder.h"
#include "support/Foldings.h"
#include "support/ScannerConfigurations.h"

namespace korvane {
namespace {

using Find = std::function<size_t(const char* haystack, size_t length)>;

struct FinderCase {
  const char* name;
  std::string needle;  // as it stands in the haystack
  Find find;           // from the start; npos when not found
};

std::vector<FinderCase> Finders() {
  const std::string word = "quorvex", mixedCase = "QuorVex";
  const std::string fullwidth = "\x82\x70\x82\x95\x82\x8f";  // Ｑｕｏ
  auto substring = [](std::string needle, bool caseless) {
    auto finder = std::make_shared<SubstringFinder>(std::move(needle), caseless);
    return
        [finder](const char* haystack, size_t length) { return finder->Find(haystack, length, 0); };
  };
  auto candidates = [](const std::string& needle, const CaseFolding& folding) {
    auto finder = std::make_shared<CandidateFinder>(folding.Fold(needle), folding);
    return
        [finder](const char* haystack, size_t length) { return finder->Find(haystack, length, 0); };
  };
  const CaseFolding& ascii = test::Ascii().engine;
  const CaseFolding& japanese = test::CodePage932().engine;
  return {
      {"case-sensitive", word, substring(word, false)},
      {"ASCII caseless", mixedCase, substring(word, true)},
      {"candidates, A-Z folding", mixedCase, candidates(word, ascii)},
      {"candidates, code page 932", mixedCase, candidates(word, japanese)},
      {"candidates, code page 932, fullwidth", fullwidth, candidates(fullwidth, japanese)},
  };
}

// The bytes after the searched length are there and would complete the
// needle, as in a block whose text goes on: a needle cut by the end is not
// found, one that ends exactly there is. With the needle at every distance
// from the start, it is the last candidate of each loop's rounds, of the hand
// over to a narrower loop and of the plain loop.
TEST(Finders, FindANeedleThatEndsAtTheEndButNoneThatRunsPastIt) {
  for (const FinderCase& finder : Finders()) {
    SCOPED_TRACE(finder.name);
    const size_t size = finder.needle.size();
    test::ForEachSimdLevel([&](SimdLevel) {
      for (size_t at = 0; at <= 140; ++at) {
        const std::string buffer = std::string(at, ' ') + finder.needle + std::string(70, ' ');
        ASSERT_EQ(finder.find(buffer.data(), at + size), at) << "at " << at;
        for (size_t cut = 1; cut < size; ++cut) {
          ASSERT_EQ(finder.find(buffer.data(), at + size - cut), SubstringFinder::npos)
              << "at " << at << ", cut " << cut;
        }
      }
    });
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace korvane
