// The scan ignoring letter case on a Japanese system (code page 932), where
// whole double-byte characters change case: the pieces it reports must be
// exactly those of the plain reference scan, whatever the block size and the
// loop version, also where characters meet the cuts of pieces and blocks.
#include <gtest/gtest.h>

#include <random>

#include "engine/scan/LineScanner.h"
#include "support/Foldings.h"
#include "support/ReferenceScan.h"
#include "support/ScannerConfigurations.h"

namespace korvane {
namespace {

using test::CodePage932;
using test::ReferenceScan;
using test::Row;
using test::Rows;
using test::ScannerConfiguration;
using test::ScannerConfigurations;

// Shift-JIS bytes of the characters used below.
#define FW_K "\x82\x6a"     // Ｋ
#define FW_O "\x82\x6e"     // Ｏ
#define FW_R "\x82\x71"     // Ｒ
#define FW_U "\x82\x74"     // Ｕ
#define FW_k "\x82\x8b"     // ｋ
#define FW_o "\x82\x8f"     // ｏ
#define FW_r "\x82\x92"     // ｒ
#define FW_u "\x82\x95"     // ｕ
#define KATA_A "\x83\x41"   // ア: second byte is A
#define HYOU "\x95\x5c"     // 表: second byte is a backslash
#define CYR_BE "\x84\x41"   // Cyrillic Б, lower case 84 71
#define CYR_be "\x84\x71"   // Cyrillic б
#define GREEK_A "\x83\x9f"  // Greek Α, lower case 83 bf
#define GREEK_a "\x83\xbf"  // Greek α
#define KANJI_A "\x88\x9f"  // 亜: second byte above 0x7f
// Extension characters (lead bytes FA-FC) and the duplicate codes of some of
// them (lead bytes ED, EE; 87 for the roman numerals), which the system's
// lower-casing turns into the FA-FC code (or another character's).
#define ROMAN_i "\xfa\x40"      // ⅰ
#define ROMAN_ii "\xfa\x41"     // ⅱ: second byte is A
#define ROMAN_I "\xfa\x4a"      // Ⅰ, lower case ⅰ
#define ROMAN_I_NEC "\x87\x54"  // Ⅰ in the NEC row, lower case ⅰ (FA 40)
#define ROMAN_i_DUP "\xee\xef"  // ⅰ, duplicate code, lower case FA 40
#define KOU "\xfa\x5c"          // 纊: second byte is a backslash
#define KOU_DUP "\xed\x40"      // 纊, duplicate code, lower case FA 5C
#define TAKA "\xfb\xfc"         // 髙
#define TAKA_DUP "\xee\xe0"     // 髙, duplicate code, lower case FB FC
#define KURO "\xfc\x4b"         // 黑: second byte is K
#define DUP_EDED "\xed\xed"     // duplicate code, lower case FB 4C

struct Case {
  const char* name;
  std::string bytes;
  std::string searchText;
  std::vector<Row> expected;  // ignoring letter case
};

std::vector<Case> Cases() {
  const std::string x1021(1021, 'x'), x1022(1022, 'x');
  return {
      {"fullwidth upper case finds lower and mixed case",
       "a " FW_k FW_o FW_r FW_u "\r\n" FW_K FW_o FW_R FW_u "\r\nKORU\r\n", FW_K FW_O FW_R FW_U,
       Rows({{1, "a " FW_k FW_o FW_r FW_u}, {2, FW_K FW_o FW_R FW_u}})},
      {"fullwidth lower case finds upper case", FW_K FW_O FW_R FW_U "\n", FW_k FW_o FW_r FW_u,
       Rows({{1, FW_K FW_O FW_R FW_U}})},
      {"ASCII letters do not find fullwidth ones", FW_K FW_O "\nko\n", "KO", Rows({{2, "ko"}})},
      {"second byte A of a character is no letter", KATA_A "\n" KATA_A "a\n", "a",
       Rows({{2, KATA_A "a"}})},
      {"a second byte changes with its character", "x" CYR_BE "y\n", "q",
       Rows({{1, "x" CYR_BE "y"}})},
      {"Greek and Cyrillic letters", GREEK_A CYR_BE "\n" GREEK_a CYR_be "\n", GREEK_a CYR_BE,
       Rows({{1, GREEK_A CYR_BE}, {2, GREEK_a CYR_be}})},
      {"backslash in a character", HYOU KANJI_A "\n", "\\", Rows({{1, HYOU KANJI_A}})},
      {"lead byte as the last byte of a piece", x1022 + FW_K "\n", FW_k, {}},
      {"second byte that starts a piece stands alone", x1022 + FW_K "\n", "j", Rows({{2, "j"}})},
      {"character whose lead byte ends the piece before", x1021 + FW_K FW_O "\n", FW_o,
       Rows({{2, "\x82\x6e"}})},
      {"candidate straddling the cut", x1021 + FW_K FW_O "\n", FW_k FW_o, {}},
      {"CR LF kept out of the fold", "ab\r\n" FW_K "\r\n", FW_k, Rows({{2, FW_K}})},
      {"pattern ending in a line feed", FW_K "\r\n" FW_K "x\r\n", FW_k "\n", Rows({{1, FW_K}})},
      // A search text ending in a lone lead byte: in the line that byte may
      // begin a character with what follows, which then folds as a whole.
      {"lone lead byte at the end of the search text, paired in the line",
       std::string(27, '\xed') + "A" KATA_A "\x83\x51",
       "\xed\xed\xed",
       {}},
      {"lone lead byte at the end of the search text and of the line",
       "\xed\xed\xed\n\xed\xed\xed\xed\n\xed\xed\xed\xed\xed\n", "\xed\xed\xed",
       Rows({{1, "\xed\xed\xed"}, {3, "\xed\xed\xed\xed\xed"}})},
      {"lead byte that changes with the byte after the candidate", "x" ROMAN_I_NEC "\nx\x87\n",
       "X\x87", Rows({{2, "x\x87"}})},
      {"lead byte of the search text pairing with a letter",
       "xA" FW_K "\nxA\x82\nxa\x82"
       "a\n",
       "A\x82",
       Rows({{1, "xA" FW_K},
             {2, "xA\x82"},
             {3,
              "xa\x82"
              "a"}})},
      // Runs of lead bytes before a candidate: their length decides where
      // the characters begin.
      {"even run of lead bytes before a candidate", "\x82\x82" FW_K "\n", FW_k,
       Rows({{1, "\x82\x82" FW_K}})},
      {"odd run of lead bytes before a candidate", "\x82\x82\x82" FW_K "\n", FW_k, {}},
      {"odd run of duplicate lead bytes before a candidate",
       "\xed\xed\xed" ROMAN_I "\n",
       ROMAN_i,
       {}},
      {"even run of duplicate lead bytes before a candidate", "\xed\xed" ROMAN_I "\n", ROMAN_i,
       Rows({{1, DUP_EDED ROMAN_I}})},
      // Duplicate codes in the search text and in the file fold alike.
      {"roman numeral one in every code",
       ROMAN_i "\n" ROMAN_I "\n" ROMAN_I_NEC "\n" ROMAN_i_DUP "\n", ROMAN_I,
       Rows({{1, ROMAN_i}, {2, ROMAN_I}, {3, ROMAN_I_NEC}, {4, ROMAN_i_DUP}})},
      {"duplicate code as the search text", ROMAN_i "\n" ROMAN_I "\nx\n", ROMAN_i_DUP,
       Rows({{1, ROMAN_i}, {2, ROMAN_I}})},
      {"duplicate code of a kanji", "a" TAKA "\nb" TAKA_DUP "\n", TAKA,
       Rows({{1, "a" TAKA}, {2, "b" TAKA_DUP}})},
      {"duplicate codes of the same character", KOU_DUP KOU "\n" DUP_EDED "\n", "\xfb\x4c",
       Rows({{2, DUP_EDED}})},
      // FA-FC begin characters: their second bytes are no letters and no
      // separators of their own.
      {"second byte A after FA", ROMAN_ii "\nA\n", "a", Rows({{2, "A"}})},
      {"second byte K after FC", KURO "\nk\n", "K", Rows({{2, "k"}})},
      {"backslash as the second byte after FA", KOU "\n" TAKA "\n", "\\", Rows({{1, KOU}})},
      {"backslash search text matching a duplicate code's fold", KOU_DUP "\n", "\\",
       Rows({{1, KOU_DUP}})},
      {"extension character as the search text", "x" KURO "y\n" KURO "\n", "X" KURO,
       Rows({{1, "x" KURO "y"}})},
  };
}

// The rows of `bytes` for each pattern, ignoring and respecting case, at each
// configuration, against the reference scan's; stops at the first difference.
template <typename Patterns>
void ExpectTheReferenceRows(const std::string& bytes, const Patterns& patterns,
                            const ScannerConfigurations& configurations, int round) {
  for (const std::string& pattern : patterns) {
    for (bool caseSensitive : {false, true}) {
      const auto expected =
          ReferenceScan("f", bytes, pattern, caseSensitive, CodePage932().reference);
      configurations.ForEach([&](const ScannerConfiguration& at) {
        ASSERT_EQ(at.Scan(bytes, pattern, caseSensitive, CodePage932().engine), expected)
            << "round " << round << ", pattern " << ::testing::PrintToString(pattern) << ", case "
            << caseSensitive;
      });
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(CodePage932Scan, CasesAtEveryConfiguration) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(ReferenceScan("f", c.bytes, c.searchText, false, CodePage932().reference), c.expected)
        << c.name << " (reference)";
    ScannerConfigurations().ForEach([&](const ScannerConfiguration& at) {
      EXPECT_EQ(at.Scan(c.bytes, c.searchText, false, CodePage932().engine), c.expected) << c.name;
    });
  }
}

// Text made of what makes double-byte folding hard: fullwidth, Greek and
// Cyrillic letters in both cases, characters whose second byte is an ASCII
// letter or lies above 0x7F, lone lead bytes, half-width kana, CR LF, lone CRs,
// NULs, Ctrl-Z, and long lines whose characters fall across the 1023-byte cut.
TEST(CodePage932Scan, MatchesTheReferenceOnGeneratedText) {
  std::mt19937 random(932);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const std::string tokens[] = {FW_K,    FW_O,   FW_k,   FW_o,   FW_R,    FW_r,
                                KATA_A,  HYOU,   CYR_BE, CYR_be, GREEK_A, GREEK_a,
                                KANJI_A,
                                "\x82",  // a lead byte whose character is whatever follows
                                "\xb1",  // half-width ｱ
                                "a",     "A",    "k",    "K",    "q",     " ",
                                "\\",    "\r\n", "\r\n", "\n",   "\r",    std::string(1, '\0')};
  const std::string wide[] = {FW_K, KATA_A, CYR_BE, KANJI_A, FW_o};
  auto makeText = [&](size_t length, bool withCtrlZ) {
    std::string text;
    while (text.size() < length) {
      const size_t kind = pick(100);
      if (kind < 2) {
        // A line of double-byte characters, its cut at either of their bytes.
        std::string line(1015 + pick(8), 'x');
        while (line.size() < 1030 + pick(1100)) line += wide[pick(std::size(wide))];
        text += line + (pick(2) ? "\r\n" : "\n");
      } else if (kind == 2 && withCtrlZ) {
        text += '\x1a';
      } else {
        text += tokens[pick(std::size(tokens))];
      }
    }
    return text;
  };
  const std::string patterns[] = {FW_k FW_o, FW_K FW_O, FW_K FW_o, FW_o,       "a",        "A",
                                  "q",       "ak",      "\x82",    "j",        "\x41\x82", HYOU,
                                  "\\",      KATA_A,    CYR_be,    CYR_BE "a", GREEK_a,    "x" FW_k,
                                  FW_o "\n", "a\n",     "k \\"};
  const auto kConfigurations =
      ScannerConfigurations().Blocks({1, 5, 64, 1023, 1500, 65536}).WholeReads();
  for (int round = 0; round < 30; ++round) {
    const std::string bytes = makeText(pick(7000), round % 5 == 4);
    ExpectTheReferenceRows(bytes, patterns, kConfigurations, round);
    if (HasFatalFailure()) return;
  }
}

// Text like the Japanese prose and dictionaries users search: runs of kana
// and kanji (whose second bytes are ASCII bytes or lead bytes), ideographic
// spaces, ASCII words and troff requests, fullwidth, Greek and Cyrillic
// letters in both cases, CR LF and LF. Its byte shares differ from those of
// English text, so the filter plans afresh while it reads: planned afresh
// after every block, at each block size, the rows must stay the reference's.
TEST(CodePage932Scan, JapaneseTextMatchesTheReferenceAtEveryPlan) {
  std::mt19937 random(31);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const std::string words[] = {"\x83\x74\x83\x40\x83\x43\x83\x8b",                  // ファイル
                               "\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a",  // ディレクトリ
                               "\x8f\xea\x8d\x87",                                  // 場合
                               "\x90\xdd\x92\xe8",                                  // 設定
                               "\x82\xcc",
                               "\x82\xcd",
                               "\x82\xf0",
                               "\x82\xb7\x82\xe9",  // の は を する
                               "\x81\x40",
                               "\x81\x42",
                               "\x81\x41",  // 　 。 、
                               FW_K FW_o,
                               GREEK_A GREEK_a,
                               CYR_BE CYR_be,
                               KANJI_A,
                               HYOU,
                               "file",
                               "File",
                               ".B",
                               "\\fB",
                               " ",
                               " ",
                               "x",
                               "\r\n",
                               "\r\n",
                               "\n"};
  auto makeText = [&](size_t length) {
    std::string text;
    // Stretches of one kind: prose, then English, then prose again.
    while (text.size() < length) {
      const bool english = pick(4) == 0;
      for (size_t n = 20 + pick(300); n > 0; --n) {
        const std::string& word = words[pick(std::size(words))];
        text +=
            english && static_cast<unsigned char>(word[0]) >= 0x80 ? std::string("window") : word;
      }
    }
    return text;
  };
  const std::string patterns[] = {
      "\x83\x74\x83\x40\x83\x43\x83\x8b",  // ファイル
      "\x8f\xea\x8d\x87",                  // 場合
      "\x82\xcc\x83\x74",                  // のフ
      "\x81\x40"
      "file",  // 　file
      FW_k FW_o,
      GREEK_a CYR_be,
      "File",
      "\\fB",
      "window",
  };
  const auto kConfigurations = ScannerConfigurations()
                                   .Blocks({1, 7, 64, 1023, 4096, 65536})
                                   .WholeReads()
                                   .AndReplanningEveryBlock();
  for (int round = 0; round < 8; ++round) {
    const std::string bytes = makeText(2000 + pick(20000));
    ExpectTheReferenceRows(bytes, patterns, kConfigurations, round);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace korvane
