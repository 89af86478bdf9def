#include "engine/CaseFolding.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

std::array<unsigned char, 256> AsciiTable() {
  std::array<unsigned char, 256> single;
  for (int b = 0; b < 256; ++b)
    single[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
  return single;
}

TEST(CaseFolding, AsciiLettersOnlyChangeAToZ) {
  const CaseFolding folding = CaseFolding::AsciiLetters();
  EXPECT_TRUE(folding.IsAsciiLettersOnly());
  EXPECT_EQ(folding.Fold("AbZ@[`{az\xc0\x82\x60"), "abz@[`{az\xc0\x82\x60");
}

TEST(CaseFolding, ShiftJisFoldsWholeCharacters) {
  // Ａ (82 60) -> ａ (82 81).
  const CaseFolding folding(CodePage::ShiftJis(), AsciiTable(), {{0x8260, 0x8281}});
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
  std::array<unsigned char, 256> single = AsciiTable();
  single['\n'] = 'x';  // a line feed must stay one
  single['Q'] = '\0';  // nothing may turn into a control byte
  single[0x81] = 'z';  // a lone lead byte stays
  const CaseFolding folding(CodePage::ShiftJis(), single, {{0x8260, 0x820a}, {0x8261, 0x0a81}});
  EXPECT_EQ(folding.Fold("\nQ\x81"), "\nQ\x81");
  EXPECT_EQ(folding.Fold("\x82\x60\x82\x61"), "\x82\x60\x82\x61");
}

TEST(CaseFolding, FoldPiecesRestartsCharactersAtEveryPiece) {
  const CaseFolding folding(CodePage::ShiftJis(), AsciiTable(), {{0x8260, 0x8281}});
  // The 1023rd byte is a lead byte: the piece ends with it, so it and the 0x60
  // that starts the next piece stay; after the line feed Ａ folds again.
  std::string text = std::string(1022, 'X') + "\x82\x60" + "\n\x82\x60";
  std::string out(text.size(), '\0');
  folding.FoldPieces(text.data(), text.size(), out.data());
  EXPECT_EQ(out, std::string(1022, 'x') + "\x82\x60" + "\n\x82\x81");
}

}  // namespace
}  // namespace korvane
