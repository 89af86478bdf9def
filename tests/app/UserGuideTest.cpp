// What the user's guide in the download (packaging/README.txt) tells users
// about searching, checked in the real window: other encodings, any file read
// as text, long lines, search texts no line can hold, bytes matched inside
// double-byte characters, letter case and blanks, names outside the code
// page, picking and searching from the list, and the history files.
// Japanese texts are written as their code page 932 bytes, with the text
// above them.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/AppTexts.h"
#include "app/SrchFrmF.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::ListCount;
using test::ListRow;
using test::TypeInto;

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
  // A NUL byte follows every letter of UTF-16: two letters never stand side
  // by side, one letter is found where a line's text begins with it (here
  // after the byte order mark).
  EXPECT_TRUE(Rows("hi", root.PathOf("utf16")).empty());
  EXPECT_EQ(Rows("h", root.PathOf("utf16")).size(), 1u);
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
// either case, and so do the two codes NEC and IBM gave one character; with
// it those two codes are two characters. Full-width and half-width letters
// never match each other; blanks around the search text are part of it; a
// wildcard or a regular expression's dot is only itself.
TEST_F(UserGuide, LetterCaseWidthAndBlanks) {
  test::TempFolder root;
  struct Case {
    const char* name;
    std::string line, search;
    bool found;
    bool caseSensitive = false;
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
      // "ⅰ" (IBM's code), "Ⅰ" (NEC's code)
      {"Roman numerals", "\xfa\x40", "\x87\x54", true},
      // "∵" (IBM's code), "∵" (the standard code)
      {"two codes of one character", "\xfa\x5b", "\x81\xe6", true},
      // With the case flag the two codes differ, and a text typed into the
      // box holds the code the system gives its character (as it goes
      // through Unicode): "∵" is 81 E6, "Ⅰ" is NEC's 87 54, whichever was
      // typed.
      {"two codes of one character, case flag on", "\xfa\x5b", "\x81\xe6", false, true},
      {"IBM's code typed, case flag on", "\xfa\x5b", "\xfa\x5b", false, true},
      {"IBM's code typed, the line in the standard code", "\x81\xe6", "\xfa\x5b", true, true},
      // "Ⅰ" (IBM's code FA 4A, NEC's 87 54)
      {"Roman numerals, case flag on", "\xfa\x4a", "\x87\x54", false, true},
      {"IBM's Roman numeral typed, the line in NEC's", "\x87\x54", "\xfa\x4a", true, true},
      {"full-width, case flag on", "\x82\x81\x82\x82\x82\x83", "\x82\x60\x82\x61\x82\x62", false,
       true},
      {"a blank before", "hit here", " hit", false},
      {"a blank after", "a hit", "hit ", false},
      {"blanks inside the line", "a hit here", " hit ", true},
      {"a wildcard", "hit", "h?t", false},
      {"a star", "hit", "h*", false},
      {"a regular expression", "hit", "h.t", false},
      {"the wildcard itself", "h?t and h.t", "h?t", true},
  };
  int index = 0;
  for (const Case& c : cases) {
    if (form_->CaseSenseCheck->Checked() != c.caseSensitive) {
      test::Click(form_->CaseSenseCheck->Handle());
    }
    const std::string folder = "c" + std::to_string(index++);
    root.WriteFile(folder + "/a.txt", c.line + "\r\n");
    EXPECT_EQ(Rows(c.search, root.PathOf(folder)).size(), c.found ? 1u : 0u) << c.name;
  }
}

// Any file is read as text: a Ctrl-Z byte ends it, a NUL byte ends its line's
// text, a CR byte is dropped so that the bytes around it join.
TEST_F(UserGuide, AnyFileIsReadAsText) {
  test::TempFolder root;
  struct Case {
    const char* name;
    std::string bytes, search;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"Ctrl-Z", "one hit\r\n\x1atwo hit\r\n", "hit", {"1:one hit"}},
      {"NUL in the first line", std::string("hit\0more\r\nmore\r\n", 16), "more", {"2:more"}},
      {"NUL before the text", std::string("x\0hit\r\nhit\r\n", 11), "hit", {"2:hit"}},
      {"lone CR", "ab\rcd\r\n", "abcd", {"1:abcd"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string folder = "c" + std::to_string(index++);
    root.WriteFile(folder + "/a.bin", c.bytes);
    EXPECT_EQ(Rows(c.search, root.PathOf(folder)), c.rows) << c.name;
  }
}

// A line holding the search text several times is one row, and the count
// in the status bar is the number of rows.
TEST_F(UserGuide, ALineCountsOnceHoweverOftenItHoldsTheText) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit hit hit\r\nnone\r\nhithit\r\n");
  EXPECT_EQ(Rows("hit", root.Path()), (std::vector<std::string>{"1:hit hit hit", "3:hithit"}));
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "2" + test::kFound);
}

// A search text holding a CR or a Ctrl-Z, or a line feed before its end, or
// longer than the 1023 bytes of a line's piece, finds nothing and ends with a
// count of 0; the text before them is found, and one of 1023 bytes in a
// longer line. A text copied with its line end comes into the search box from
// the clipboard as it is, and finds nothing.
TEST_F(UserGuide, SearchTextsNoLineCanHold) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\r\nnext\r\n" + std::string(2000, 'h') + "\r\n");
  struct Case {
    std::string text;
    size_t rows;
  };
  const Case typed[] = {
      {"hit", 1},
      {"hit\x1a", 0},
      {"hit\rnext", 0},
      {"hit\nnext", 0},
      {std::string(1023, 'h'), 1},
      {std::string(1024, 'h'), 0},
  };
  for (const Case& c : typed) {
    EXPECT_EQ(Rows(c.text, root.Path()).size(), c.rows) << c.text.size() << ": " << c.text;
    EXPECT_EQ(form_->StatusBar1->SimpleText(), std::to_string(c.rows) + test::kFound);
  }
  form_.reset();
  test::SetClipboardText("hit\r\n");
  OpenWindow();
  ASSERT_EQ(form_->cmbFindText->Text(), "hit\r\n");
  TypeInto(form_->cmbDir->Handle(), root.Path());
  ClickStart();
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 0);
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "0" + test::kFound);
}

// Bytes are compared, not characters: a backslash is also the second byte of
// "表" (95 5C) and "ソ" (83 5C).
TEST_F(UserGuide, ABackslashIsFoundInsideDoubleByteCharacters) {
  test::TempFolder root;
  // "表示", "ソフト", "plain", "C:\dir"
  root.WriteFile("a.txt", "\x95\x5c\x8e\xa6\r\n\x83\x5c\x83\x74\x83\x67\r\nplain\r\nC:\\dir\r\n");
  EXPECT_EQ(
      Rows("\\", root.Path()),
      (std::vector<std::string>{"1:\x95\x5c\x8e\xa6", "2:\x83\x5c\x83\x74\x83\x67", "4:C:\\dir"}));
}

// The contents column leaves out blanks, tabs and control bytes at either
// end of the line; the ideographic space (81 40) is a character and stays.
TEST_F(UserGuide, ContentsShowNoBlanksAtEitherEnd) {
  test::TempFolder root;
  root.WriteFile("a.txt", "  \thit here \t \r\n\x81\x40hit\x81\x40\r\n");
  EXPECT_EQ(Rows("hit", root.Path()),
            (std::vector<std::string>{"1:hit here", "2:\x81\x40hit\x81\x40"}));
}

// Names with characters outside the code page reach the program with those
// characters turned into "?": such files, and the files of such folders, are
// not searched; the others are.
TEST_F(UserGuide, NamesOutsideTheCodePageAreNotSearched) {
  test::TempFolder root;
  root.WriteFile("plain.txt", "hit\r\n");
  const std::string base = root.Path();
  std::wstring wideBase(base.size(), L'\0');
  wideBase.resize(
      static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, base.data(), static_cast<int>(base.size()),
                                              wideBase.data(), static_cast<int>(wideBase.size()))));
  // "한" (Hangul, not in code page 932)
  const std::wstring file = wideBase + L"\xD55C.txt", folder = wideBase + L"\xD55C",
                     inner = folder + L"\\a.txt";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  for (const std::wstring& path : {file, inner}) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, "hit\r\n", 5, &written, nullptr);
    CloseHandle(handle);
  }
  Search("hit", root.Path());
  std::vector<std::string> paths;
  for (int row = 0; row < ListCount(form_->ListView1->Handle()); ++row) {
    paths.push_back(ListRow(form_->ListView1->Handle(), row)[0]);
  }
  EXPECT_EQ(paths, std::vector<std::string>{root.PathOf("plain.txt")});
  DeleteFileW(inner.c_str());
  RemoveDirectoryW(folder.c_str());
  DeleteFileW(file.c_str());
}

// A row is picked by a click in its path column; a click in the other
// columns picks none (there is no whole-row selection). Enter in the list
// starts the search again rather than opening the row's file.
TEST_F(UserGuide, PathColumnPicksARowAndEnterInTheListSearchesAgain) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\r\nhit again\r\n");
  Search("hit", root.Path());
  const HWND list = form_->ListView1->Handle();
  ASSERT_EQ(ListCount(list), 2);
  RECT second{};
  second.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
  const int y = (second.top + second.bottom) / 2;
  auto selected = [&] {
    return static_cast<int>(
        SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  };
  auto clickAt = [&](int x) {
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    test::Pump();
  };
  // In the contents column (after 220 and 50 pixels of path and line number).
  clickAt(300);
  EXPECT_EQ(selected(), -1);
  clickAt(30);
  EXPECT_EQ(selected(), 1);

  root.WriteFile("b.txt", "hit\r\n");
  SetFocus(list);
  test::PressKey(VK_RETURN);
  EXPECT_EQ(ListCount(list), 3);
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "3" + test::kFound);
}

// Each window keeps the history it loaded at its start and writes all of it
// after each search: of two running at once, the last to search wins.
TEST_F(UserGuide, OfTwoRunningCopiesTheLastToSearchWritesTheHistory) {
  test::TempFolder root;
  root.WriteFile("a.txt", "one two\r\n");
  auto first = std::move(form_);
  OpenWindow();  // the second, which loaded the same (empty) history
  std::swap(first, form_);
  Search("one", root.Path());
  std::swap(first, form_);
  Search("two", root.Path());
  first.reset();
  form_.reset();
  OpenWindow();
  std::vector<std::string> texts;
  for (int i = 0; i < form_->cmbFindText->Items().Count(); ++i) {
    texts.push_back(form_->cmbFindText->Items().Strings(i));
  }
  EXPECT_EQ(texts, std::vector<std::string>{"two"});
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

// A text used again stays where it is in the history rather than going to
// the top: ten new texts after it was first used drop it, however often it
// was used meanwhile.
TEST_F(UserGuide, AnEntryUsedAgainKeepsItsPlaceAndGoesAfterTenNewOnes) {
  test::TempFolder root;
  root.WriteFile("a.txt", "daily\r\n");
  auto texts = [&] {
    std::vector<std::string> entries;
    for (int i = 0; i < form_->cmbFindText->Items().Count(); ++i) {
      entries.push_back(form_->cmbFindText->Items().Strings(i));
    }
    return entries;
  };
  Search("daily", root.Path());
  for (int i = 1; i <= 9; ++i) {
    Search("new" + std::to_string(i), root.Path());
    Search("daily", root.Path());
    ASSERT_EQ(texts().size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(texts().back(), "daily") << i;
    EXPECT_EQ(texts().front(), "new" + std::to_string(i)) << i;
  }
  Search("new10", root.Path());
  const std::vector<std::string> last = texts();
  ASSERT_EQ(last.size(), 10u);
  EXPECT_EQ(std::find(last.begin(), last.end(), "daily"), last.end());
  EXPECT_EQ(last.front(), "new10");
}

// A single letter also finds the second byte of a double-byte character:
// with the case flag only the byte itself ("A" finds ア, 83 41); without it
// the search text is lower-cased and the characters are not, so "A" and "a"
// both find ヂ (83 61) and neither finds ア.
TEST_F(UserGuide, ALetterIsFoundAsTheSecondByteOfACharacter) {
  test::TempFolder root;
  // "ア", "ヂ"
  const std::string a = "\x83\x41", di = "\x83\x61";
  root.WriteFile("a.txt", a + "\r\n" + di + "\r\n");
  struct Case {
    const char* search;
    bool caseSensitive;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"A", true, {"1:" + a}},
      {"a", true, {"2:" + di}},
      {"A", false, {"2:" + di}},
      {"a", false, {"2:" + di}},
  };
  for (const Case& c : cases) {
    if (form_->CaseSenseCheck->Checked() != c.caseSensitive) {
      test::Click(form_->CaseSenseCheck->Handle());
    }
    EXPECT_EQ(Rows(c.search, root.Path()), c.rows) << c.search << " " << c.caseSensitive;
  }
}

// The folder box's traps: one mask only (a list of masks is one name's
// pattern and finds nothing), an empty box names no folder, and a folder
// without a drive or a backslash is below the current one, its rows'
// paths relative.
TEST_F(UserGuide, FolderBoxTakesOneMaskAndRelativeFoldersGiveRelativePaths) {
  test::TempFolder root;
  root.WriteFile("src/a.c", "hit\r\n");
  root.WriteFile("src/b.h", "hit\r\n");
  EXPECT_TRUE(Rows("hit", root.PathOf("src") + "\\*.c;*.h").empty());
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "0" + test::kFound);
  EXPECT_EQ(Rows("hit", root.PathOf("src") + "\\*.c").size(), 1u);

  for (const char* blank : {"", "  "}) {
    const test::DialogSeen missing = Search("hit", blank);
    ASSERT_TRUE(missing.seen);
    EXPECT_EQ(missing.texts, std::vector<std::string>{kFolderMissing});
  }

  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(root.Path().c_str()));
  std::vector<std::string> paths;
  for (const char* folder : {"src", ".\\src\\*.c"}) {
    Search("hit", folder);
    for (int row = 0; row < ListCount(form_->ListView1->Handle()); ++row) {
      paths.push_back(ListRow(form_->ListView1->Handle(), row)[0]);
    }
  }
  SetCurrentDirectoryA(previous);
  std::sort(paths.begin(), paths.begin() + 2);
  EXPECT_EQ(paths, (std::vector<std::string>{"src\\a.c", "src\\b.h", ".\\src\\a.c"}));
}

// A mask alone searches the current drive's root, and with subfolders the
// whole drive, not the current folder.
TEST_F(UserGuide, AMaskAloneSearchesTheWholeDriveOfTheCurrentFolder) {
  test::TempFolder root;
  ASSERT_EQ(root.Path().substr(0, 2), "C:");
  root.WriteFile("here.kgtrap", "hit\r\n");
  const std::string top = "C:\\kg-trap.kgtrap", deepFolder = "C:\\kg-trap-folder";
  const std::string deep = deepFolder + "\\deep.kgtrap";
  std::ofstream(top) << "hit\n";
  CreateDirectoryA(deepFolder.c_str(), nullptr);
  std::ofstream(deep) << "hit\n";
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  SetCurrentDirectoryA(root.Path().c_str());
  Search("hit", "*.kgtrap");
  SetCurrentDirectoryA(previous);
  std::vector<std::string> paths;
  for (int row = 0; row < ListCount(form_->ListView1->Handle()); ++row) {
    paths.push_back(ListRow(form_->ListView1->Handle(), row)[0]);
  }
  DeleteFileA(deep.c_str());
  RemoveDirectoryA(deepFolder.c_str());
  DeleteFileA(top.c_str());
  // From the root: paths without the drive letter, the current folder's
  // file among them.
  std::sort(paths.begin(), paths.end());
  EXPECT_TRUE(std::find(paths.begin(), paths.end(), "\\kg-trap.kgtrap") != paths.end());
  EXPECT_TRUE(std::find(paths.begin(), paths.end(), "\\kg-trap-folder\\deep.kgtrap") !=
              paths.end());
  EXPECT_TRUE(std::find(paths.begin(), paths.end(), root.PathOf("here.kgtrap").substr(2)) !=
              paths.end());
}

// While a run goes on the status bar keeps the last run's text: no
// progress, no count of files; a file that cannot be opened is passed over
// without a message and is not counted.
TEST_F(UserGuide, NoProgressAndNoWordOfFilesPassedOver) {
  test::TempFolder root;
  root.WriteFile("first/a.txt", "hit\r\n");
  Search("hit", root.PathOf("first"));
  const std::string before = form_->StatusBar1->SimpleText();
  ASSERT_EQ(before, "1" + test::kFound);
  for (int i = 0; i < 300; ++i) root.WriteFile("many/d" + std::to_string(i) + "/f.txt", "hit\r\n");
  const std::string locked = root.WriteFile("many/locked.txt", "hit\r\n");
  const HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  static TForm1* form;
  static std::vector<std::string> seenWhileBusy;
  form = form_.get();
  seenWhileBusy.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) {
    if (!IsWindowEnabled(form->Handle())) seenWhileBusy.push_back(form->StatusBar1->SimpleText());
  });
  const test::DialogSeen seen = Search("hit", root.PathOf("many"));
  KillTimer(nullptr, timer);
  CloseHandle(lock);
  EXPECT_FALSE(seen.seen);
  ASSERT_FALSE(seenWhileBusy.empty());
  for (const std::string& text : seenWhileBusy) EXPECT_EQ(text, before);
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 300);
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "300" + test::kFound);
}

// A copy that cannot reach the clipboard, held by another program longer
// than the copy waits, is given up without a word.
TEST_F(UserGuide, ACopyThatCannotReachTheClipboardShowsNothing) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\r\n");
  Search("hit", root.Path());
  const HWND list = form_->ListView1->Handle();
  LVITEMA item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  test::SetClipboardText("before");
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    if (OpenClipboard(nullptr)) {
      SetEvent(held);
      WaitForSingleObject(done, 10000);
      CloseClipboard();
    } else {
      SetEvent(held);
    }
  });
  WaitForSingleObject(held, 10000);
  SetFocus(list);
  const test::DialogSeen seen =
      test::AnswerDialog([] { test::PressKeyHolding('C', {VK_CONTROL}); });
  SetEvent(done);
  holder.join();
  CloseHandle(held);
  CloseHandle(done);
  EXPECT_FALSE(seen.seen);
  EXPECT_EQ(test::ClipboardBytes(), "before");
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
  // Once free, the same key copies the row.
  SetFocus(list);
  test::PressKeyHolding('C', {VK_CONTROL});
  EXPECT_EQ(test::ClipboardBytes(), root.PathOf("a.txt") + "\t1\thit");
}

// Every path begins with its drive: a file name's first letter typed into
// the list picks no row, the path's beginning does.
TEST_F(UserGuide, TypingInTheListMatchesThePathsBeginningNotTheFileName) {
  test::TempFolder root;
  root.WriteFile("pear.txt", "hit\r\n");
  Search("hit", root.Path());
  const HWND list = form_->ListView1->Handle();
  ASSERT_EQ(ListCount(list), 1);
  ASSERT_NE(std::tolower(static_cast<unsigned char>(root.Path()[0])), 'p');
  auto selected = [&] {
    return static_cast<int>(
        SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  };
  SetFocus(list);
  test::TypeCharacter('p');
  EXPECT_EQ(selected(), -1);
  Sleep(1500);  // a new search of the typed text
  test::TypeCharacter(static_cast<char>(std::tolower(static_cast<unsigned char>(root.Path()[0]))));
  test::TypeCharacter(':');
  EXPECT_EQ(selected(), 0);
}

// A search text with a line break is saved as one entry, whose line end
// then reads back as two.
TEST_F(UserGuide, ASearchTextWithALineBreakComesBackAsTwoEntries) {
  test::TempFolder root;
  root.WriteFile("a.txt", "one\r\n");
  form_.reset();
  test::SetClipboardText("one\r\ntwo");
  OpenWindow();
  TypeInto(form_->cmbDir->Handle(), root.Path());
  ClickStart();
  test::Pump();
  ASSERT_EQ(form_->cmbFindText->Items().Count(), 1);
  EXPECT_EQ(form_->cmbFindText->Items().Strings(0), "one\r\ntwo");
  form_.reset();
  test::SetClipboardText("");
  OpenWindow();
  std::vector<std::string> texts;
  for (int i = 0; i < form_->cmbFindText->Items().Count(); ++i) {
    texts.push_back(form_->cmbFindText->Items().Strings(i));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
}

// Only the folders' file held open by another program: the search texts are
// loaded, the folders are not and the folder box stays empty, so that a
// search from there names no folder and saves nothing; with a folder typed a
// search writes the search texts and fails on the held file, which keeps its
// bytes.
TEST_F(UserGuide, OnlyTheFolderFileHeldOpenLoadsTheSearchTexts) {
  form_.reset();
  const std::string texts = test::BesideExecutable("str.rrk");
  const std::string folders = test::BesideExecutable("holder.rrk");
  std::ofstream(texts, std::ios::binary) << "old\r\n";
  std::ofstream(folders, std::ios::binary) << "C:\\old\r\n";
  const HANDLE lock = CreateFileA(folders.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const test::DialogSeen opening = OpenWindow();
  ASSERT_TRUE(opening.seen);
  // "ﾌｧｲﾙ ", " は開けません."
  EXPECT_EQ(opening.texts,
            std::vector<std::string>{"\xcc\xa7\xb2\xd9\x20" + folders +
                                     "\x20\x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x2e"});
  ASSERT_EQ(form_->cmbFindText->Items().Count(), 1);
  EXPECT_EQ(form_->cmbFindText->Items().Strings(0), "old");
  EXPECT_EQ(form_->cmbDir->Items().Count(), 0);
  EXPECT_EQ(form_->cmbDir->Text(), "");

  // The empty folder box names no folder: nothing is saved.
  const test::DialogSeen empty = Search("new", "");
  ASSERT_TRUE(empty.seen);
  EXPECT_EQ(empty.texts, std::vector<std::string>{kFolderMissing});
  std::ifstream untouched(texts, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(untouched)), {}), "old\r\n");
  untouched.close();

  test::TempFolder root;
  root.WriteFile("a.txt", "new\r\n");
  const test::DialogSeen saving = Search("new", root.Path());
  ASSERT_TRUE(saving.seen);
  // "ﾌｧｲﾙ ", " を作成できません."
  EXPECT_EQ(saving.texts,
            std::vector<std::string>{
                "\xcc\xa7\xb2\xd9\x20" + folders +
                "\x20\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x2e"});
  CloseHandle(lock);
  std::ifstream textsIn(texts, std::ios::binary), foldersIn(folders, std::ios::binary);
  const std::string textBytes((std::istreambuf_iterator<char>(textsIn)), {});
  const std::string folderBytes((std::istreambuf_iterator<char>(foldersIn)), {});
  EXPECT_EQ(textBytes, "new\r\nold\r\n");
  EXPECT_EQ(folderBytes, "C:\\old\r\n");
}

// The part of a Word document (.docx) that holds its text, packed as Word
// packs it: deflated in a zip. Its text "hit here" and "検索" (in UTF-8) are
// no longer bytes of the file, so neither is found.
TEST_F(UserGuide, TheTextOfAWordDocumentIsNotFound) {
  static const char kDocument[] =
      "\x50\x4b\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00\x24\x5e\xab\x98\x47\xaf\xad\x00\x00\x00"
      "\xf8\x00\x00\x00\x11\x00\x00\x00\x77\x6f\x72\x64\x2f\x64\x6f\x63\x75\x6d\x65\x6e\x74\x2e"
      "\x78\x6d\x6c\x6d\x8e\x41\x0a\xc2\x30\x10\x45\xaf\x12\xb2\xb7\xa9\x2e\x44\x4a\x53\x77\x9e"
      "\x40\x0f\x10\x93\xb1\x29\x34\x33\x21\x89\xd6\xde\xc5\x95\x78\x04\xcf\xa4\xd7\xb0\x11\x44"
      "\x10\x37\x6f\xf8\xfc\xcf\x63\xea\xf5\xd9\xf5\xec\x04\x21\x76\x84\x92\xcf\x8b\x92\x33\x40"
      "\x4d\xa6\xc3\x56\xf2\xdd\x76\x33\x5b\x71\x16\x93\x42\xa3\x7a\x42\x90\x7c\x84\xc8\xd7\x4d"
      "\x3d\x54\x86\xf4\xd1\x01\x26\x36\x09\x30\x56\x83\xe4\x36\x25\x5f\x09\x11\xb5\x05\xa7\x62"
      "\x41\x1e\x70\xea\x0e\x14\x9c\x4a\x53\x0c\xad\x18\x28\x18\x1f\x48\x43\x8c\x93\xdf\xf5\x62"
      "\x51\x96\x4b\xe1\x54\x87\x3c\x2b\xf7\x64\xc6\x7c\x7d\x46\xc8\x48\x8d\xed\x12\xb3\x10\xa0"
      "\x16\x39\x65\x86\x37\xfd\xef\xf0\x71\xbb\x3c\xef\xd7\x3f\x33\xf1\x11\x8b\xef\xd3\xcd\x0b"
      "\x50\x4b\x01\x02\x14\x03\x14\x00\x00\x00\x08\x00\x00\x00\x24\x5e\xab\x98\x47\xaf\xad\x00"
      "\x00\x00\xf8\x00\x00\x00\x11\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00"
      "\x00\x00\x77\x6f\x72\x64\x2f\x64\x6f\x63\x75\x6d\x65\x6e\x74\x2e\x78\x6d\x6c\x50\x4b\x05"
      "\x06\x00\x00\x00\x00\x01\x00\x01\x00\x3f\x00\x00\x00\xdc\x00\x00\x00\x00\x00";
  test::TempFolder root;
  root.WriteFile("report.docx", std::string(kDocument, sizeof kDocument - 1));
  // "検索" in code page 932
  for (const std::string& text :
       {std::string("hit"), std::string("here"), std::string("\x8c\x9f\x8d\xf5")}) {
    EXPECT_TRUE(Rows(text, root.Path()).empty()) << text;
    EXPECT_EQ(form_->StatusBar1->SimpleText(), "0" + test::kFound);
  }
  // The file was searched: the zip's signatures, before the NUL bytes of
  // its headers, are found.
  EXPECT_FALSE(Rows("PK", root.Path()).empty());
}

// A folder text without a wildcard names a folder, also where its last name
// is a file's: that file is not searched, the folder is said not to exist and
// nothing is saved. A wildcard for one of its letters searches it, and the
// other files of that pattern.
TEST_F(UserGuide, AFileNamedInTheFolderBoxIsTakenForAFolder) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\r\n");
  root.WriteFile("a.txw", "hit\r\n");
  root.WriteFile("b.txt", "hit\r\n");
  const test::DialogSeen named = Search("hit", root.PathOf("a.txt"));
  ASSERT_TRUE(named.seen);
  EXPECT_EQ(named.texts, std::vector<std::string>{kFolderMissing});
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 0);
  EXPECT_EQ(GetFileAttributesA(test::BesideExecutable("str.rrk").c_str()), INVALID_FILE_ATTRIBUTES);

  EXPECT_FALSE(Search("hit", root.PathOf("a.tx?")).seen);
  std::vector<std::string> paths;
  for (int row = 0; row < ListCount(form_->ListView1->Handle()); ++row) {
    paths.push_back(ListRow(form_->ListView1->Handle(), row)[0]);
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{root.PathOf("a.txt"), root.PathOf("a.txw")}));
}

// The list has no limit of its own: a hundred thousand rows found are a
// hundred thousand rows listed and counted.
TEST_F(UserGuide, EveryRowFoundIsListedHoweverMany) {
  test::TempFolder root;
  constexpr int kLines = 100000;
  std::string lines;
  for (int i = 0; i < kLines; ++i) lines += "hit\r\n";
  root.WriteFile("many.txt", lines);
  Search("hit", root.Path());
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), kLines);
  EXPECT_EQ(form_->StatusBar1->SimpleText(), std::to_string(kLines) + test::kFound);
  EXPECT_EQ(ListRow(form_->ListView1->Handle(), kLines - 1)[1], std::to_string(kLines));
}

// The limit of a path is the system's, counted in characters as the ANSI
// functions hand the path on in UTF-16, not in the code page's bytes: a
// Japanese path of far more than 260 bytes but fewer than 260 characters is
// searched; one of more than 260 characters is passed over without a message
// (Windows' limit, without long paths enabled, is 259 characters; Wine's is
// one more).
TEST_F(UserGuide, LongJapanesePathsCountInCharacters) {
  test::TempFolder root;
  // "検" (8C 9F), "索" (8D F5), "表" (95 5C): 60 of one make a folder's name.
  const char* const kanji[] = {"\x8c\x9f", "\x8d\xf5", "\x95\x5c", "\x8c\x9f"};
  std::string folder = root.Path();  // ends in a backslash
  std::vector<std::string> folders;
  for (int level = 0; level < 4; ++level) {
    for (int i = 0; i < 60; ++i) folder += kanji[level];
    folders.push_back(folder);
    folder += "\\";
  }
  auto wide = [](const std::string& ansi) {
    std::wstring text(ansi.size(), L'\0');
    text.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(),
                                                        static_cast<int>(ansi.size()), text.data(),
                                                        static_cast<int>(text.size()))));
    return text;
  };
  // Made with the wide functions, which take paths of any length.
  for (const std::string& path : folders) {
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + wide(path)).c_str(), nullptr))
        << path << " " << GetLastError();
  }
  const std::string shorter = folders[1] + "\\near.txt", longer = folders[3] + "\\far-away.txt";
  for (const std::string& path : {shorter, longer}) {
    const HANDLE file = CreateFileW((L"\\\\?\\" + wide(path)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "hit\r\n", 5, &written, nullptr);
    CloseHandle(file);
  }
  ASSERT_GE(shorter.size(), 260u);
  ASSERT_LT(wide(shorter).size(), 250u);
  ASSERT_GT(wide(longer).size(), 270u);

  const test::DialogSeen seen = Search("hit", root.Path());
  EXPECT_FALSE(seen.seen);
  ASSERT_EQ(ListCount(form_->ListView1->Handle()), 1);
  EXPECT_EQ(ListRow(form_->ListView1->Handle(), 0)[0], shorter);
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "1" + test::kFound);
  for (const std::string& path : {longer, shorter}) DeleteFileW((L"\\\\?\\" + wide(path)).c_str());
  for (auto level = folders.rbegin(); level != folders.rend(); ++level) {
    RemoveDirectoryW((L"\\\\?\\" + wide(*level)).c_str());
  }
}

}  // namespace
}  // namespace korvane
