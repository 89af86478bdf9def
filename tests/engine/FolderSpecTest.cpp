#include "engine/folders/FolderSpec.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

struct ParseCase {
  const char* text;
  const char* startFolder;
  const char* mask;
};

class FolderTextParse : public testing::TestWithParam<ParseCase> {};

TEST_P(FolderTextParse, GivesStartFolderAndMask) {
  const ParseCase& c = GetParam();
  for (const CodePage& codePage : {CodePage(), CodePage::ShiftJis()}) {
    const FolderSpec parsed = ParseFolderText(c.text, codePage);
    EXPECT_EQ(parsed.StartFolder, c.startFolder) << "text: " << c.text;
    EXPECT_EQ(parsed.Mask, c.mask) << "text: " << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderTextParse,
    testing::Values(
        ParseCase{R"(C:\foo)", R"(C:\foo\)", "*.*"}, ParseCase{R"(C:\foo\)", R"(C:\foo\)", "*.*"},
        ParseCase{R"(C:\foo\\\)", R"(C:\foo\)", "*.*"},
        ParseCase{R"(C:\foo\*.txt)", R"(C:\foo\)", "*.txt"},
        ParseCase{R"(C:\foo\a?c.*)", R"(C:\foo\)", "a?c.*"},
        ParseCase{R"(C:\foo\*.)", R"(C:\foo\)", "*."}, ParseCase{R"(C:\foo\*)", R"(C:\foo\)", "*"},
        ParseCase{R"(C:\my.dir)", R"(C:\my.dir\)", "*.*"}, ParseCase{R"(C:\)", R"(C:\)", "*.*"},
        ParseCase{"C:", R"(C:\)", "*.*"}, ParseCase{"C:*.txt", R"(C:\)", "*.txt"},
        ParseCase{"C:foo", R"(C:foo\)", "*.*"}, ParseCase{R"(\foo)", R"(\foo\)", "*.*"},
        ParseCase{"foo", R"(foo\)", "*.*"}, ParseCase{"*.txt", R"(\)", "*.txt"},
        ParseCase{R"(\)", R"(\\)", "*.*"}, ParseCase{R"(\*.txt)", R"(\\)", "*.txt"},
        ParseCase{"", R"(\\)", "*.*"}, ParseCase{" \t\r\n ", R"(\\)", "*.*"},
        ParseCase{R"(C:\foo\..)", R"(C:\foo\..\)", "*.*"},
        ParseCase{R"(\\server\share\dir)", R"(\\server\share\dir\)", "*.*"},
        ParseCase{"C:/foo", R"(C:/foo\)", "*.*"}, ParseCase{"C:/foo/", R"(C:/foo/\)", "*.*"},
        ParseCase{R"(C:\fo*\x.txt)", R"(C:\fo*\)", "x.txt"},
        ParseCase{R"(C:\foo\*.txt\)", R"(C:\foo\*.txt\)", ""},
        ParseCase{R"(C:\foo\bar.txt)", R"(C:\foo\bar.txt\)", "*.*"},
        // Blanks and control bytes around the text go; inner ones stay.
        ParseCase{" \tC:\\my dir\\*.txt \r\n", R"(C:\my dir\)", "*.txt"},
        // A dot component after a wildcard folder belongs to the folder.
        ParseCase{R"(C:\fo*\..)", R"(C:\fo*\..\)", ""},
        ParseCase{R"(C:\fo?\.)", R"(C:\fo?\.\)", ""}));

// Shift-JIS characters whose second byte is 0x5C: ソ (83 5C) and 表 (95 5C).
TEST(FolderTextParseShiftJis, SecondByteBackslashIsPartOfTheName) {
  struct Case {
    std::string text, startFolder, mask;
  };
  const Case cases[] = {
      {"C:\\\x83\x5c", "C:\\\x83\x5c\\", "*.*"},
      {"C:\\\x95\x5c", "C:\\\x95\x5c\\", "*.*"},
      {"C:\\\x95\x5c\\", "C:\\\x95\x5c\\", "*.*"},
      {"C:\\\x95\x5c\\\\", "C:\\\x95\x5c\\", "*.*"},
      {"C:\\\x95\x5c\\*.txt", "C:\\\x95\x5c\\", "*.txt"},
      {"\x95\x5c", "\x95\x5c\\", "*.*"},
      // A wildcard mask ending in ソ: its 0x5C is no separator.
      {"C:\\dir\\*\x83\x5c", "C:\\dir\\", "*\x83\x5c"},
      {"C:\\\x83\x5c\\a\x95\x5c*", "C:\\\x83\x5c\\", "a\x95\x5c*"},
      // Extension characters (lead bytes FA-FC) and a duplicate code (ED):
      // 纊 (FA 5C), 蕫 (FB 5C), FC 5C and 纊 (ED 40) again.
      {"C:\\\xfa\x5c", "C:\\\xfa\x5c\\", "*.*"},
      {"C:\\\xfb\x5c\\*.txt", "C:\\\xfb\x5c\\", "*.txt"},
      {"C:\\d\\\xfc\x5c\\\\", "C:\\d\\\xfc\x5c\\", "*.*"},
      {"C:\\\xfa\x5c\\*\xfb\x5c", "C:\\\xfa\x5c\\", "*\xfb\x5c"},
      {"C:\\\xed\x40\\\xee\x5c*", "C:\\\xed\x40\\", "\xee\x5c*"},
      // The ideographic blank (81 40) is part of the name, not trimmed.
      {"\x81\x40"
       "C:\\a\x81\x40",
       "\x81\x40"
       "C:\\a\x81\x40\\",
       "*.*"},
  };
  for (const Case& c : cases) {
    const FolderSpec parsed = ParseFolderText(c.text, CodePage::ShiftJis());
    EXPECT_EQ(parsed.StartFolder, c.startFolder) << c.text;
    EXPECT_EQ(parsed.Mask, c.mask) << c.text;
  }
  // Without double-byte characters the same bytes end in a real backslash.
  EXPECT_EQ(ParseFolderText("C:\\\x95\x5c", CodePage()).StartFolder, "C:\\\x95\\");
}

TEST(FolderTextParseLength, LongTextsAreKeptWhole) {
  const std::string folder = "C:\\" + std::string(300, 'a') + "\\" + std::string(300, 'b');
  const std::string mask = std::string(400, 'm') + "*.txt";
  const FolderSpec parsed = ParseFolderText(folder + "\\" + mask, CodePage::ShiftJis());
  EXPECT_EQ(parsed.StartFolder, folder + "\\");
  EXPECT_EQ(parsed.Mask, mask);
}

}  // namespace
}  // namespace korvane
