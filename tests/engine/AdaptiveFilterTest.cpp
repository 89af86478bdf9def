// The filter plan fitted to the text being read: chosen from the first text,
// chosen again when the filter lets many more places through in vain than
// the plan expected, and kept while it does not.
#include "engine/find/AdaptiveFilter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/find/Matcher.h"
#include "support/Foldings.h"

namespace korvane {
namespace {

// Words of Japanese prose in code page 932 and of English, joined at random.
std::string Prose(bool japanese, size_t length, unsigned seed) {
  const char* const kJapanese[] = {
      "\x83\x74\x83\x40\x83\x43\x83\x8b",                  // ファイル
      "\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a",  // ディレクトリ
      "\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80",          // プログラム
      "\x8f\xea\x8d\x87",
      "\x90\xdd\x92\xe8",
      "\x95\x5c\x8e\xa6",  // 場合 設定 表示
      "\x82\xcc",
      "\x82\xcd",
      "\x82\xf0",
      "\x82\xc9",
      "\x82\xb7\x82\xe9",  // の は を に する
      "\x81\x40",
      "\x81\x42",
      "\x81\x41",
      "\r\n"};  // 　 。 、
  const char* const kEnglish[] = {"the ", "file ", "window ", "of ", "and ", "is ",
                                  "set ", "name ", "to ",     "a ",  "\n"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) {
    text += japanese ? kJapanese[random() % std::size(kJapanese)]
                     : kEnglish[random() % std::size(kEnglish)];
  }
  return text;
}

// Searches `text` a block at a time as the scanner does, with the filter's
// plan; returns the places let through in vain.
uint64_t SearchBlocks(const Matcher& matcher, AdaptiveFilter& filter, const std::string& text,
                      size_t blockSize = 64 * 1024) {
  uint64_t inVain = 0;
  for (size_t start = 0; start < text.size(); start += blockSize) {
    const char* block = text.data() + start;
    const size_t length = std::min(blockSize, text.size() - start);
    filter.BeforeText(block, length);
    const uint64_t before = filter.Tally().candidates;
    for (size_t from = 0;;) {
      const size_t at = matcher.Find(filter.Plan(), block, length, from, filter.Tally());
      if (at == Matcher::npos) break;
      from = at + 1;
    }
    inVain += filter.Tally().candidates - before;
    filter.AfterText(block, length);
  }
  return inVain;
}

const std::string kFile = "\x83\x74\x83\x40\x83\x43\x83\x8b";  // ファイル

const std::string kPackage = "\x83\x70\x83\x62\x83\x50\x81\x5b\x83\x57";  // パッケージ

// The guess of ordinary text takes every byte from 0x80 up for rare, and so
// tests the katakana lead byte 0x83, which stands at almost every other byte
// of this text; counted, the text gives a plan that lets far fewer through.
// Case-blind, the second bytes of ファイル can only be @, C and T or t, and
// the guess takes @ for rare as well: there パッケージ is searched, whose
// first second bytes, P or p and B or b, the guess takes for common letters.
TEST(AdaptiveFilter, TheFirstPlanFitsTheTextCounted) {
  const std::string japanese = Prose(true, 1 << 20, 1);
  for (bool caseSensitive : {true, false}) {
    SCOPED_TRACE(caseSensitive ? "case-sensitive" : "case-blind");
    const Matcher matcher(caseSensitive ? kFile : kPackage, caseSensitive,
                          test::CodePage932().engine);
    AdaptiveFilter fitted(matcher);
    const uint64_t fittedInVain = SearchBlocks(matcher, fitted, japanese);
    // The default plan throughout, for comparison.
    uint64_t guessedInVain = 0;
    for (size_t from = 0;;) {
      FilterTally tally;
      const size_t at =
          matcher.Find(matcher.DefaultPlan(), japanese.data(), japanese.size(), from, tally);
      guessedInVain += tally.candidates;
      if (at == Matcher::npos) break;
      from = at + 1;
    }
    EXPECT_EQ(fitted.Plans(), 1);
    EXPECT_LT(fittedInVain * 10, guessedInVain) << fittedInVain << " against " << guessedInVain;
  }
}

// English text gives a plan that lets little through: 200 blocks later it is
// still the first. Then Japanese text, through which that plan lets much
// more: it is chosen again, and lets less through after that.
TEST(AdaptiveFilter, KeptWhileItFitsAndChosenAgainWhenTheTextChanges) {
  // "e" and the katakana ファ: rare bytes in either text are common in the other.
  const std::string needle = "e\x83\x74\x83\x40";
  const Matcher matcher(needle, true, test::CodePage932().engine);
  AdaptiveFilter filter(matcher);
  SearchBlocks(matcher, filter, Prose(false, 200 * 4096, 2), 4096);
  EXPECT_EQ(filter.Plans(), 1);
  const FilterPlan english = filter.Plan();

  const std::string japanese = Prose(true, 1 << 20, 3);
  AdaptiveFilter::Rule never;
  never.minWasted = UINT64_MAX;
  AdaptiveFilter kept(matcher, never);
  kept.BeforeText(Prose(false, 4096, 2).data(), 4096);
  ASSERT_EQ(kept.Plan(), english);
  const uint64_t keptInVain = SearchBlocks(matcher, kept, japanese);

  const uint64_t inVain = SearchBlocks(matcher, filter, japanese);
  EXPECT_GE(filter.Plans(), 2);
  EXPECT_NE(filter.Plan(), english);
  EXPECT_LT(inVain * 4, keptInVain) << inVain << " against " << keptInVain;
}

// Katakana words next to each other: the bytes of the plan's two positions
// come together more often than their shares say. The plan chosen again is
// the same, and then what was seen is expected: it is not chosen over and
// over while the text stays alike.
TEST(AdaptiveFilter, APlanChosenAgainUnchangedIsKept) {
  const Matcher matcher(kFile + kFile, true, test::CodePage932().engine);
  AdaptiveFilter filter(matcher);
  SearchBlocks(matcher, filter, Prose(true, 8 << 20, 4), 16 * 1024);
  EXPECT_LE(filter.Plans(), 4);
}

}  // namespace
}  // namespace korvane
