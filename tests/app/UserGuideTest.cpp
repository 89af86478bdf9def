// What the user's guide in the download (packaging/README.txt) tells users
// about searching, checked in the real window: other encodings, long lines,
// letter case and blanks, and deleting the history files while it runs.
// Japanese texts are written as their code page 932 bytes, with the text
// above them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/SrchFrmF.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::ListCount;
using test::ListRow;

class UserGuide : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }

  // The rows a search of `folder` for `text` finds, as "line number:text".
  std::vector<std::string> Rows(const std::string& text, const std::string& folder) {
    Search(text, folder);
    std::vector<std::string> rows;
    for (int row = 0; row < ListCount(form_->ListView1->Handle()); ++row) {
      const std::vector<std::string> cells = ListRow(form_->ListView1->Handle(), row);
      rows.push_back(cells[1] + ":" + cells[2]);
    }
    return rows;
  }
};

// "検索" in code page 932, in UTF-8 and "hit" in UTF-16: only the code
// page's text is found.
TEST_F(UserGuide, OnlyTheCodePagesTextIsFound) {
  test::TempFolder root;
  const std::string search = "\x8c\x9f\x8d\xf5";
  root.WriteFile("ansi/a.txt", search + "\r\n");
  root.WriteFile("utf8/a.txt", "\xef\xbb\xbf\xe6\xa4\x9c\xe7\xb4\xa2\r\n");
  root.WriteFile("utf16/a.txt", std::string("\xff\xfeh\0i\0t\0\r\0\n\0", 12));
  EXPECT_EQ(Rows(search, root.PathOf("ansi")), std::vector<std::string>{"1:" + search});
  EXPECT_TRUE(Rows(search, root.PathOf("utf8")).empty());
  EXPECT_TRUE(Rows("hit", root.PathOf("utf16")).empty());
}

// A line of 1023 bytes or more, without its line end, takes a number for
// every 1023 bytes: the lines after it get higher numbers than an editor
// gives them, and a text across a cut is not found.
TEST_F(UserGuide, LongLinesTakeSeveralNumbers) {
  test::TempFolder root;
  struct Case {
    size_t length;           // of the first line, without its line end
    const char* secondLine;  // the editor's line 2
  };
  const Case cases[] = {{1022, "2:hit"}, {1023, "3:hit"}, {2045, "3:hit"}, {2046, "4:hit"}};
  for (const Case& c : cases) {
    const std::string name = "n" + std::to_string(c.length);
    root.WriteFile(name + "/a.txt", std::string(c.length, 'x') + "\r\nhit\r\n");
    EXPECT_EQ(Rows("hit", root.PathOf(name)), std::vector<std::string>{c.secondLine}) << c.length;
  }
  // "CUT" across the first cut, after 1023 bytes: not found; before it: found.
  root.WriteFile("across/a.txt", std::string(1021, 'x') + "CUT" + std::string(10, 'x') + "\r\n");
  root.WriteFile("before/a.txt", std::string(1020, 'x') + "CUT" + std::string(10, 'x') + "\r\n");
  EXPECT_TRUE(Rows("CUT", root.PathOf("across")).empty());
  EXPECT_EQ(Rows("CUT", root.PathOf("before")).size(), 1u);
}

// Without the case flag, full-width, Greek and Cyrillic letters match in
// either case; full-width and half-width letters never match each other;
// blanks around the search text are part of it.
TEST_F(UserGuide, LetterCaseWidthAndBlanks) {
  test::TempFolder root;
  struct Case {
    const char* name;
    std::string line, search;
    bool found;
  };
  const Case cases[] = {
      // "ａｂｃ", "ＡＢＣ"
      {"full-width", "\x82\x81\x82\x82\x82\x83", "\x82\x60\x82\x61\x82\x62", true},
      // "αβγ", "ΑΒΓ"
      {"Greek", "\x83\xbf\x83\xc0\x83\xc1", "\x83\x9f\x83\xa0\x83\xa1", true},
      // "абв", "АБВ"
      {"Cyrillic", "\x84\x70\x84\x71\x84\x72", "\x84\x40\x84\x41\x84\x42", true},
      // "ＡＢＣ", "ABC"
      {"full-width against half-width", "\x82\x60\x82\x61\x82\x62", "ABC", false},
      {"half-width against full-width", "abc", "\x82\x81\x82\x82\x82\x83", false},
      {"a blank before", "hit here", " hit", false},
      {"a blank after", "a hit", "hit ", false},
      {"blanks inside the line", "a hit here", " hit ", true},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string folder = "c" + std::to_string(index++);
    root.WriteFile(folder + "/a.txt", c.line + "\r\n");
    EXPECT_EQ(Rows(c.search, root.PathOf(folder)).size(), c.found ? 1u : 0u) << c.name;
  }
}

// The history lives in the window while it runs: files deleted meanwhile
// are written again, whole, by the next search.
TEST_F(UserGuide, HistoryFilesDeletedWhileRunningAreWrittenAgain) {
  test::TempFolder root;
  root.WriteFile("a.txt", "one two\r\n");
  Search("one", root.Path());
  Search("two", root.Path());
  test::RemoveHistoryFiles();
  Search("two", root.Path());
  const std::string texts = test::BesideExecutable("str.rrk");
  const std::string folders = test::BesideExecutable("holder.rrk");
  char bytes[64] = {};
  DWORD got = 0;
  const HANDLE file = CreateFileA(texts.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  // "two" was there already: it keeps its place below nothing new.
  EXPECT_EQ(std::string(bytes, got), "two\r\none\r\n");
  EXPECT_NE(GetFileAttributesA(folders.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace korvane
