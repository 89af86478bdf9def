/*
 * Checks the pure text rules behind a saved history list and the error messages, with tables of
 * inputs and expected results and no file or window involved. The update rule runs on an in-memory
 * list, and the parser and formatter are checked separately and then as a round trip. Several rows
 * use Shift-JIS bytes, because the second byte of a character can equal a backslash. Each test
 * builds its own data, so their order does not matter.
 */
#include "engine/history/History.h"

#include <gtest/gtest.h>

#include "engine/texts/MessageText.h"

namespace korvane {
namespace {

// A list with the operations of a combo box's list.
struct VectorList {
  // Index 0 is the top of the list, the most recent entry.
  std::vector<std::string> entries;
  int Count() const { return static_cast<int>(entries.size()); }
  std::string Strings(int i) const { return entries[i]; }
  // An index equal to Count() appends, which is how an empty list gets its first entry.
  void Insert(int i, std::string_view text) {
    entries.insert(entries.begin() + i, std::string(text));
  }
  void Delete(int i) { entries.erase(entries.begin() + i); }
};

// Numbered(3) gives e0, e1, e2, so e0 is the newest and the highest number the oldest.
std::vector<std::string> Numbered(int count, const std::string& prefix = "e") {
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) entries.push_back(prefix + std::to_string(i));
  return entries;
}

TEST(HistoryUpdate, MostRecentlyUsedRules) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string text;
    std::vector<std::string> after;
  };
  std::vector<std::string> fifteen = Numbered(15);
  std::vector<std::string> newAndNine = {"new"};
  // Ten entries in all: the new text and e0 to e8, so six of the fifteen go at once.
  newAndNine.insert(newAndNine.end(), fifteen.begin(), fifteen.begin() + 9);
  std::vector<std::string> ten = Numbered(10);
  std::vector<std::string> newAndTenLessOne = {"new"};
  // Only e9 is missing here, pushed out by the new text.
  newAndTenLessOne.insert(newAndTenLessOne.end(), ten.begin(), ten.begin() + 9);
  const Case cases[] = {
      {"new text on top", {"a", "b"}, "c", {"c", "a", "b"}},
      {"present at the top", {"a", "b", "c"}, "a", {"a", "b", "c"}},
      {"present third: nothing moves", {"a", "b", "c"}, "c", {"a", "b", "c"}},
      {"letter case differs", {"abc"}, "ABC", {"ABC", "abc"}},
      {"blanks differ", {"abc"}, " abc", {" abc", "abc"}},
      {"trailing backslash differs", {"C:\\dir"}, "C:\\dir\\", {"C:\\dir\\", "C:\\dir"}},
      {"empty text", {"a"}, "", {"", "a"}},
      {"empty list", {}, "x", {"x"}},
      {"ten plus one drops the oldest", ten, "new", newAndTenLessOne},
      {"fifteen loaded, present: kept whole", fifteen, "e12", fifteen},
      {"fifteen loaded, new: cut to ten", fifteen, "new", newAndNine},
  };
  for (const Case& c : cases) {
    // The list works on a copy, so the case keeps its starting entries.
    VectorList list{c.before};
    UpdateMostRecentlyUsed(list, c.text);
    EXPECT_EQ(list.entries, c.after) << c.name;
  }
}

TEST(HistoryFormat, ReadsEveryKindOfLineEnd) {
  struct Case {
    // A std::string, not a char pointer, so that the row with a NUL inside keeps all of its 11
    // bytes.
    std::string bytes;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},        // LF CR: two line ends
      {"\r\n\r\nx\r\n", {"", "", "x"}},  // empty entries
      {"last without end", {"last without end"}},
      {std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},  // the first NUL ends the text
      {" blank \\ \r\n", {" blank \\ "}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHistory(c.bytes), c.entries);
}

TEST(HistoryFormat, WritesCrLfAfterEveryEntryAndReadsBackTheSame) {
  EXPECT_EQ(FormatHistory({}), "");
  // The empty entry becomes a bare CR LF, and the 5C inside the double-byte character is written
  // unescaped.
  EXPECT_EQ(FormatHistory({"a", "", "\x95\x5c"}), "a\r\n\r\n\x95\x5c\r\n");
  // The round trip holds for entries without CR, LF or NUL, which the parser takes as ends; the
  // long one shows that 5000 bytes are not cut.
  const std::vector<std::string> entries = {"x", "", std::string(5000, 'l'), "\x83\x5c"};
  EXPECT_EQ(ParseHistory(FormatHistory(entries)), entries);
}

TEST(HistoryFilePath, BesideTheExecutable) {
  struct Case {
    const char* executable;
    const char* path;
  };
  // In the last row 83 5C begins the file's name, so the folder ends at the backslash before it
  // and is C:\a.
  const Case cases[] = {
      {"C:\\Tools\\KorvaneGrep.exe", "C:\\Tools\\str.rrk"},
      {"C:\\KorvaneGrep.exe", "C:\\\\str.rrk"},  // a drive's root keeps its backslash
      {"\\\\server\\share\\KorvaneGrep.exe", "\\\\server\\share\\str.rrk"},
      {"C:KorvaneGrep.exe", "C:\\str.rrk"},
      // 表 (95 5C) ends the folder's name: its second byte is no separator.
      {"C:\\\x95\x5c\\KorvaneGrep.exe", "C:\\\x95\x5c\\str.rrk"},
      {"C:\\a\\\x83\x5cKorvaneGrep.exe", "C:\\a\\str.rrk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HistoryFilePath(c.executable, "str.rrk", CodePage::ShiftJis()), c.path)
        << c.executable;
  }
}

TEST(ErrorText, ClosingPeriodWhereTheMessageNeedsOne) {
  struct Case {
    std::string message, shown;
  };
  // A period is added when the last character's first byte sorts after "." (2E): "9" is 39 and
  // gets one, ")" is 29 and does not. Bytes such as 82 must compare as unsigned, or Japanese text
  // would get none. An empty message stays empty.
  const Case cases[] = {
      {"", ""},
      {"disk full", "disk full."},
      {"done.", "done."},
      {"stop!", "stop!"},
      {"list, ", "list, "},
      {"(x)", "(x)"},
      {"a-", "a-"},
      {"tab\t", "tab\t"},
      {"9", "9."},  // digits come after "."
      {"\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1", "\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1."},
      {"\x83\x5c", "\x83\x5c."},  // judged by the first byte of the last character
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithClosingPeriod(c.message, CodePage::ShiftJis()), c.shown);
}

}  // namespace
}  // namespace korvane
