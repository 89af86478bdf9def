// Ignoring letter case, a piece is a hit when the system's own lower-casing
// of the whole piece (CharLowerBuffA over all its bytes) holds the system's
// lower-casing of the whole search text. The scan folds character by
// character, from tables, and only around the places where the text may
// stand; here its rows are held against what the system itself says, on the
// characters whose folding depends most on where they begin: the extension
// characters (lead bytes FA-FC), their duplicate codes (lead bytes ED, EE and
// the NEC row 87) and lone lead bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "engine/codepage/CodePage932Folding.h"
#include "engine/scan/LineScanner.h"
#include "platform/Platform.h"
#include "support/Foldings.h"
#include "support/ReferenceScan.h"
#include "support/ScannerConfigurations.h"

namespace korvane {
namespace {

std::string SystemLower(std::string text) {
  if (!text.empty()) CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

bool SystemFinds(const std::string& line, const std::string& searchText) {
  return SystemLower(line).find(SystemLower(searchText)) != std::string::npos;
}

// True when every double-byte character of `text` is one the system knows; a
// lead byte may stand alone only at the very end. The system turns a pair it
// does not know into its default character, a change of bytes that the
// program's folding does not make, so such texts are left out.
bool WellFormed(const std::string& text) {
  std::string characters = text;
  const CodePage& codePage = AnsiCodePage();
  const std::vector<size_t> starts = codePage.CharacterStarts(text);
  if (!starts.empty() && starts.back() == text.size() - 1 &&
      codePage.IsLeadByte(static_cast<unsigned char>(text.back()))) {
    characters.pop_back();
  }
  if (characters.empty()) return true;
  const int length = static_cast<int>(characters.size());
  return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, characters.data(), length, nullptr, 0) > 0;
}

// The characters and bytes the texts below are made of.
const char* const kTokens[] = {"\xed",      // lead byte of duplicate codes
                               "\xee",      // the same
                               "\xfa",      // lead byte of extension characters
                               "\xfb",      // the same
                               "\xfc",      // the same
                               "\x87",      // lead byte of the NEC row
                               "\x82",      // lead byte of fullwidth letters
                               "\xfa\x40",  // ⅰ
                               "\xfa\x4a",  // Ⅰ
                               "\x87\x54",  // Ⅰ, NEC row
                               "\xee\xef",  // ⅰ, duplicate code
                               "\xfb\xfc",  // 髙
                               "\xee\xe0",  // 髙, duplicate code
                               "\xfc\x4b",  // 黑
                               "\xfa\x5c",  // 纊
                               "\xed\x40",  // 纊, duplicate code
                               "\xed\xed",  // duplicate code of FB 4C
                               "A",        "K", "@", "\\", "J", "T", "q"};

std::string RandomText(std::mt19937& random, size_t maxTokens) {
  std::uniform_int_distribution<size_t> count(1, maxTokens);
  std::uniform_int_distribution<size_t> token(0, std::size(kTokens) - 1);
  std::string text;
  for (size_t n = count(random); n > 0; --n) text += kTokens[token(random)];
  return text;
}

TEST(Win32WholeTextFolding, ExtensionCharactersFoldAsTheSystemLowerCasesThem) {
  ASSERT_EQ(GetACP(), 932u);
  for (const CaseFolding* folding : {&AnsiCaseFolding(), &CodePage932Folding()}) {
    int compared = 0;
    for (int lead : {0x87, 0xed, 0xee, 0xfa, 0xfb, 0xfc}) {
      for (int trail = 0x40; trail <= 0xfc; ++trail) {
        const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
        if (!WellFormed(character)) continue;
        EXPECT_EQ(folding->Fold(character), SystemLower(character)) << lead << " " << trail;
        ++compared;
      }
    }
    EXPECT_GT(compared, 700);
  }
}

// The lines of a fuzzing finding and its neighbours: a search text ending in
// a lone lead byte (which the system leaves as it is), runs of lead bytes of
// odd and even length before the place, duplicate codes in both texts.
TEST(Win32WholeTextFolding, ScanFindsWhatTheSystemsLowerCasingFinds) {
  ASSERT_EQ(GetACP(), 932u);
  struct Case {
    std::string line, searchText;
  };
  std::vector<Case> cases = {
      {std::string(27, '\xed') + "A\x83\x41\x83\x51", "\xed\xed\xed"},
      {std::string(26, '\xed') + "A\x83\x41\x83\x51", "\xed\xed\xed"},
      {"\xed\xed\xed", "\xed\xed\xed"},
      {"\xed\xed\xed\xed", "\xed\xed\xed"},
      {"x\x87\x54", "X\x87"},
      {"x\x87", "X\x87"},
      {"\xed\xed\xed\xfa\x4a", "\xfa\x40"},
      {"\xed\xed\xfa\x4a", "\xfa\x40"},
      {"\xfa\x41", "a"},
      {"\xfc\x4b", "k"},
      {"\xed\x40", "\\"},
      {"\xfa\x40\xfa\x4a\x87\x54\xee\xef", "\xee\xef"},
  };
  std::mt19937 random(932);
  for (int i = 0; i < 600; ++i) cases.push_back({RandomText(random, 8), RandomText(random, 3)});

  int compared = 0;
  int hits = 0;
  for (const Case& c : cases) {
    if (!WellFormed(c.line) || !WellFormed(c.searchText)) continue;
    const bool expected = SystemFinds(c.line, c.searchText);
    for (const CaseFolding* folding : {&AnsiCaseFolding(), &CodePage932Folding()}) {
      test::ScannerConfigurations()
          .Blocks({1, 3, 64})
          .WholeReads()
          .ForEach([&](const test::ScannerConfiguration& config) {
            const std::vector<test::Row> rows = config.Scan(c.line, c.searchText, false, *folding);
            EXPECT_EQ(!rows.empty(), expected) << ::testing::PrintToString(c.line) << " "
                                               << ::testing::PrintToString(c.searchText);
          });
    }
    const auto reference =
        test::ReferenceScan("f", c.line, c.searchText, false, test::CodePage932().reference);
    EXPECT_EQ(!reference.empty(), expected) << ::testing::PrintToString(c.line);
    ++compared;
    hits += expected;
  }
  // Enough of both kinds to mean something.
  EXPECT_GT(compared, 300);
  EXPECT_GT(hits, 50);
  EXPECT_GT(compared - hits, 50);
  std::printf("[ compared ] %d texts with the system's lower-casing, %d hits\n", compared, hits);
}

}  // namespace
}  // namespace korvane
