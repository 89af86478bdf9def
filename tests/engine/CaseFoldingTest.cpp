#include "engine/codepage/CaseFolding.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/codepage/CodePage932Folding.h"
#include "support/ReferenceFolding.h"

namespace korvane {
namespace {

using test::AsciiLowerTable;

TEST(CaseFolding, AsciiLettersOnlyChangeAToZ) {
  const CaseFolding folding = CaseFolding::AsciiLetters();
  EXPECT_TRUE(folding.IsAsciiLettersOnly());
  EXPECT_EQ(folding.Fold("AbZ@[`{az\xc0\x82\x60"), "abz@[`{az\xc0\x82\x60");
}

TEST(CaseFolding, ShiftJisFoldsWholeCharacters) {
  // Ａ (82 60) -> ａ (82 81).
  const CaseFolding folding(CodePage::ShiftJis(), AsciiLowerTable(), {{0x8260, 0x8281}});
  EXPECT_FALSE(folding.IsAsciiLettersOnly());
  EXPECT_EQ(folding.Fold("A\x82\x60"
                         "B"),
            "a\x82\x81"
            "b");
  // ア (83 41): its second byte is no letter.
  EXPECT_EQ(folding.Fold("\x83\x41"
                         "A"),
            "\x83\x41"
            "a");
  // A lead byte at the very end stays as it is.
  EXPECT_EQ(folding.Fold("A\x82"), "a\x82");
}

TEST(CaseFolding, TablesCannotChangeControlBytesOrMakeThem) {
  std::array<unsigned char, 256> single = AsciiLowerTable();
  single['\n'] = 'x';  // a line feed must stay one
  single['Q'] = '\0';  // nothing may turn into a control byte
  single[0x81] = 'z';  // a lone lead byte stays
  const CaseFolding folding(CodePage::ShiftJis(), single, {{0x8260, 0x820a}, {0x8261, 0x0a81}});
  EXPECT_EQ(folding.Fold("\nQ\x81"), "\nQ\x81");
  EXPECT_EQ(folding.Fold("\x82\x60\x82\x61"), "\x82\x60\x82\x61");
}

TEST(CaseFolding, FoldPiecesRestartsCharactersAtEveryPiece) {
  const CaseFolding folding(CodePage::ShiftJis(), AsciiLowerTable(), {{0x8260, 0x8281}});
  // The 1023rd byte is a lead byte: the piece ends with it, so it and the 0x60
  // that starts the next piece stay; after the line feed Ａ folds again.
  std::string text = std::string(1022, 'X') + "\x82\x60" + "\n\x82\x60";
  std::string out(text.size(), '\0');
  folding.FoldPieces(text.data(), text.size(), out.data());
  EXPECT_EQ(out, std::string(1022, 'x') + "\x82\x60" + "\n\x82\x81");
}

TEST(CaseFolding, CodePage932TableFoldsLettersOfEveryScriptAsWholes) {
  const CaseFolding& folding = CodePage932Folding();
  EXPECT_FALSE(folding.IsAsciiLettersOnly());
  EXPECT_EQ(folding.ChangedBytes().size(), 26u);  // A-Z and nothing else
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"ABC xyz", "abc xyz"},
      {"\x82\x60\x82\x79", "\x82\x81\x82\x9a"},  // fullwidth Ａ Ｚ
      {"\x83\x9f", "\x83\xbf"},                  // Greek Α
      {"\x84\x40\x84\x41", "\x84\x70\x84\x71"},  // Cyrillic А Б
      {"\x83\x41\x95\x5c", "\x83\x41\x95\x5c"},  // ア 表 stay
      {"\xb1", "\xb1"},                          // half-width ｱ stays
  };
  for (const auto& c : cases) EXPECT_EQ(folding.Fold(c.text), c.folded) << c.text;
}

TEST(CaseFolding, SameTablesMakeEqualFoldings) {
  EXPECT_EQ(CaseFolding::AsciiLetters(), CaseFolding::AsciiLetters());
  EXPECT_EQ(CaseFolding(CodePage::ShiftJis(), AsciiLowerTable(), {{0x8260, 0x8281}}),
            CaseFolding(CodePage::ShiftJis(), AsciiLowerTable(), {{0x8260, 0x8281}}));
  EXPECT_FALSE(CaseFolding(CodePage::ShiftJis(), AsciiLowerTable(), {{0x8260, 0x8281}}) ==
               CaseFolding(CodePage::ShiftJis(), AsciiLowerTable(), {{0x8261, 0x8282}}));
  EXPECT_FALSE(CaseFolding::AsciiLetters() == CodePage932Folding());
}

}  // namespace
}  // namespace korvane
