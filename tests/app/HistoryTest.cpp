// The search history in the real window, with its two files beside the
// executable (here: the test program). Japanese texts are written as their
// code page 932 bytes, with the text above them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/SrchFrmF.h"
#include "platform/win32/Win32HistoryFiles.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::AnswerDialog;
using test::Click;
using test::DialogSeen;
using test::Pump;
using test::TypeInto;

using test::BesideExecutable;

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened reads as an
// empty string, so a test that cares about absence asks Exists instead.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Binary mode keeps a lone \n from becoming \r\n. The stream is a temporary and closes at the end
// of the statement, so the content is on disk before the window reads it.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// True for a directory of that name as well, since only the presence of attributes is asked for.
bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> Entries(ui::TComboBox* box) {
  std::vector<std::string> entries;
  for (int i = 0; i < box->Items().Count(); ++i) entries.push_back(box->Items().Strings(i));
  return entries;
}

// The window is not opened in SetUp: each test first puts its history files and clipboard in
// place, because they are read while the window opens, and then calls Open, whose result tells
// whether a message box came up meanwhile.
class History : public test::WindowTest {
 protected:
  const std::string texts_ = BesideExecutable("str.rrk");
  const std::string folders_ = BesideExecutable("holder.rrk");

  DialogSeen Open() { return OpenWindow(); }

  // The tests put no files in here, so a search of it has nothing to find, yet it still counts as
  // a completed run and is recorded in the history.
  test::TempFolder tree_;
};

TEST_F(History, NoFilesAtStartThenOneLineEach) {
  EXPECT_FALSE(Open().seen);
  EXPECT_TRUE(Entries(form_->cmbFindText).empty());
  EXPECT_TRUE(Entries(form_->cmbDir).empty());
  EXPECT_FALSE(Search("hit", tree_.Path()).seen);
  EXPECT_EQ(ReadBytes(texts_), "hit\r\n");
  EXPECT_EQ(ReadBytes(folders_), tree_.Path() + "\r\n");

  // The same search again changes nothing; a new text goes on top.
  Search("hit", tree_.Path());
  EXPECT_EQ(ReadBytes(texts_), "hit\r\n");
  // Two blanks are a search text like any other: they are stored untrimmed, as a line of their own
  // above the older one.
  Search("  ", tree_.Path());
  EXPECT_EQ(ReadBytes(texts_), "  \r\nhit\r\n");
  EXPECT_EQ(Entries(form_->cmbFindText), (std::vector<std::string>{"  ", "hit"}));
}

TEST_F(History, FilesOfEveryLineEndLoadAndAreRewrittenWithCrLf) {
  WriteBytes(texts_, std::string("one\ntwo\rthree\r\n\nfour\n\rfive\0gone\r\n", 36));
  WriteBytes(folders_, "C:\\a\nC:\\b");
  test::SetClipboardText("from the clipboard");
  EXPECT_FALSE(Open().seen);
  // After "three" the \r\n counts as one line end and the next \n ends an empty line. After
  // "four\n" the lone \r ends another empty line. The zero byte ends the reading, so "gone" never
  // becomes an entry.
  EXPECT_EQ(Entries(form_->cmbFindText),
            (std::vector<std::string>{"one", "two", "three", "", "four", "", "five"}));
  EXPECT_EQ(Entries(form_->cmbDir), (std::vector<std::string>{"C:\\a", "C:\\b"}));
  // Loading leaves the edit texts alone.
  EXPECT_EQ(form_->cmbFindText->Text(), "from the clipboard");
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_EQ(form_->cmbDir->Text(), current);

  Search("three", tree_.Path());
  // "three" was already an entry, so the order stays and only the line ends change to \r\n. The
  // folder searched is new to its list and therefore goes on top of the two loaded ones.
  EXPECT_EQ(ReadBytes(texts_), "one\r\ntwo\r\nthree\r\n\r\nfour\r\n\r\nfive\r\n");
  EXPECT_EQ(ReadBytes(folders_), tree_.Path() + "\r\nC:\\a\r\nC:\\b\r\n");
}

TEST_F(History, FifteenLinesAreKeptUntilANewTextCutsThemToTen) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "t" + std::to_string(i) + "\r\n";
  WriteBytes(texts_, fifteen);
  Open();
  EXPECT_EQ(form_->cmbFindText->Items().Count(), 15);
  // A text already in the list neither moves to the top nor shortens the list, so all fifteen
  // lines come back unchanged.
  Search("t12", tree_.Path());
  EXPECT_EQ(ReadBytes(texts_), fifteen);
  Search("new", tree_.Path());
  std::string ten = "new\r\n";
  // The new text takes one of the ten places, which leaves nine for the old ones: t0 to t8 stay,
  // t9 to t14 are dropped.
  for (int i = 0; i < 9; ++i) ten += "t" + std::to_string(i) + "\r\n";
  EXPECT_EQ(ReadBytes(texts_), ten);
}

// Search texts longer than a line piece and than the system's small text
// buffers: each is searched (one of more than 1023 bytes finds nothing, with
// no message), kept whole in the list and its file, and comes back whole when
// picked from the list with the arrow key, as the user picks it.
TEST_F(History, LongTextsAreSearchedKeptAndPickedWhole) {
  // "表" (its second byte a backslash's) and then x up to 600 bytes; "検索"
  // 1,250 times.
  const std::string found = "\x95\x5c" + std::string(598, 'x');
  const std::string plain(1100, 'y');
  std::string japanese;
  for (int i = 0; i < 1250; ++i) japanese += "\x8c\x9f\x8d\xf5";
  tree_.WriteFile("a.txt", "before\r\n" + found + "\r\n");
  Open();
  const std::pair<std::string, int> searches[] = {{found, 1}, {plain, 0}, {japanese, 0}};
  for (const auto& [text, rows] : searches) {
    EXPECT_FALSE(Search(text, tree_.Path()).seen) << text.size();
    EXPECT_EQ(form_->StatusBar1->SimpleText(), std::to_string(rows) + test::kFound) << text.size();
  }
  const std::vector<std::string> newestFirst = {japanese, plain, found};
  EXPECT_EQ(Entries(form_->cmbFindText), newestFirst);
  EXPECT_EQ(ReadBytes(texts_), japanese + "\r\n" + plain + "\r\n" + found + "\r\n");

  TypeInto(form_->cmbFindText->Handle(), "");
  for (const std::string& entry : newestFirst) {
    test::PressKey(VK_DOWN);
    EXPECT_EQ(form_->cmbFindText->Text(), entry) << entry.size();
  }
}

TEST_F(History, OnlyTheFolderFilePresent) {
  WriteBytes(folders_, "C:\\only\r\n");
  EXPECT_FALSE(Open().seen);
  // The absent text file gives an empty list and does not stop the loading, so the folder file
  // after it is still read.
  EXPECT_TRUE(Entries(form_->cmbFindText).empty());
  EXPECT_EQ(Entries(form_->cmbDir), std::vector<std::string>{"C:\\only"});
}

TEST_F(History, MissingFolderRunAndExitWriteNothing) {
  WriteBytes(texts_, "old\r\n");
  Open();
  // The run ends with a message before anything is recorded: the text file keeps its old line, no
  // folder file appears and the drop-down does not gain "x". Leaving by the exit button does not
  // save either.
  const DialogSeen missing = Search("x", tree_.PathOf("missing"));
  EXPECT_TRUE(missing.seen);
  EXPECT_EQ(ReadBytes(texts_), "old\r\n");
  EXPECT_FALSE(Exists(folders_));
  EXPECT_EQ(Entries(form_->cmbFindText), std::vector<std::string>{"old"});
  Click(form_->CancelBtn->Handle());
  Pump();
  EXPECT_EQ(ReadBytes(texts_), "old\r\n");
  EXPECT_FALSE(Exists(folders_));
}

TEST_F(History, DirectoryNamedLikeTheFile) {
  // A directory in the file's place has attributes but cannot be read or replaced as a file, so
  // loading and saving meet the same obstacle and react differently.
  CreateDirectoryA(texts_.c_str(), nullptr);
  EXPECT_FALSE(Open().seen);  // counts as no file, without a message
  const std::string before = form_->StatusBar1->SimpleText();
  const DialogSeen error = Search("hit", tree_.Path());
  ASSERT_TRUE(error.seen);
  EXPECT_EQ(error.caption, "Korvane Grep");
  // "ﾌｧｲﾙ ", " を作成できません."
  EXPECT_EQ(error.texts,
            std::vector<std::string>{
                "\xcc\xa7\xb2\xd9\x20" + texts_ +
                "\x20\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x2e"});
  // The text file is saved first, and its failure ends the saving before the folder file is
  // created.
  EXPECT_FALSE(Exists(folders_));
  EXPECT_EQ(form_->StatusBar1->SimpleText(), before);
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
  // The drop-downs still offer the texts just used.
  EXPECT_EQ(Entries(form_->cmbFindText), std::vector<std::string>{"hit"});
}

TEST_F(History, FileHeldOpenWithoutSharing) {
  WriteBytes(texts_, "old\r\n");
  WriteBytes(folders_, "C:\\old\r\n");
  const HANDLE lock = CreateFileA(texts_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const DialogSeen opening = Open();
  ASSERT_TRUE(opening.seen);
  // "ﾌｧｲﾙ ", " は開けません."
  EXPECT_EQ(opening.texts,
            std::vector<std::string>{"\xcc\xa7\xb2\xd9\x20" + texts_ +
                                     "\x20\x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x2e"});
  // Loading stopped there: no search texts, no folder list, no current
  // directory in the box.
  EXPECT_TRUE(Entries(form_->cmbFindText).empty());
  EXPECT_TRUE(Entries(form_->cmbDir).empty());
  EXPECT_EQ(form_->cmbDir->Text(), "");
  EXPECT_TRUE(IsWindowVisible(form_->Handle()));

  const DialogSeen saving = Search("hit", tree_.Path());
  ASSERT_TRUE(saving.seen);
  // "ﾌｧｲﾙ ", " を作成できません."
  EXPECT_EQ(saving.texts,
            std::vector<std::string>{
                "\xcc\xa7\xb2\xd9\x20" + texts_ +
                "\x20\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x2e"});
  CloseHandle(lock);
  EXPECT_EQ(ReadBytes(texts_), "old\r\n");
  EXPECT_EQ(ReadBytes(folders_), "C:\\old\r\n");  // not written after the first failure
}

// A write that fails part-way: as on a full disk, or by running out of memory
// while the new file is open.
class FailingWrite final : public Win32HistoryFiles {
 public:
  explicit FailingWrite(bool outOfMemory) : outOfMemory_(outOfMemory) {}

 protected:
  // Half of the content really goes to the file, 6 of the 13 bytes of "new content\r\n", so that a
  // partly written file exists when the failure comes. The failure is then either the exception or
  // the result false.
  bool WriteAll(HANDLE file, std::string_view content) override {
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size() / 2), &written, nullptr);
    if (outOfMemory_) throw std::bad_alloc();
    return false;
  }

 private:
  bool outOfMemory_;
};

// The temporary file can only be removed once it is closed: none left over
// shows that its handle was released on that way out too.
TEST(HistoryFiles, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  for (const bool outOfMemory : {false, true}) {
    SCOPED_TRACE(outOfMemory ? "out of memory" : "disk full");
    test::TempFolder folder;
    const std::string path = folder.WriteFile("str.rrk", "old\r\n");
    FailingWrite files(outOfMemory);
    // A result of false from WriteAll must arrive as a HistoryError, while bad_alloc must pass
    // through unchanged; each handler checks that it was reached in its own case. ADD_FAILURE does
    // not return from the test, so the checks after the handlers still run.
    try {
      files.Replace(path, "new content\r\n");
      ADD_FAILURE() << "the write should have failed";
    } catch (const HistoryError& error) {
      EXPECT_FALSE(outOfMemory);
      // "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"
      EXPECT_STREQ(
          error.what(),
          "\xbd\xc4\xd8\xb0\xd1\x82\xd6\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\xb4\xd7\xb0");
    } catch (const std::bad_alloc&) {
      EXPECT_TRUE(outOfMemory);
    }
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    WIN32_FIND_DATAA found;
    const HANDLE find = FindFirstFileA(folder.PathOf("*").c_str(), &found);
    std::vector<std::string> names;
    do {
      names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // The order in which the system lists a folder is not promised, hence the sorting. A temporary
    // file left behind would show up as a fourth name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "str.rrk"}));

    // The same replacement without the forced failure must succeed at once, which shows that the
    // failed attempt left nothing in its way.
    Win32HistoryFiles working;
    working.Replace(path, "new\r\n");
    EXPECT_EQ(ReadBytes(path), "new\r\n");
  }
}

// The blocking directory must carry the very name that Replace gives its new file: the history
// path, the process id and ".tmp". With another name the creation would succeed and the test would
// end at FAIL. The message has to name the history file and not this temporary name.
TEST(HistoryFiles, NewFileThatCannotBeCreatedNamesTheHistoryFile) {
  test::TempFolder folder;
  const std::string path = folder.WriteFile("str.rrk", "old\r\n");
  // A directory where the new content would go stands for any refusal to create it.
  CreateDirectoryA((path + "." + std::to_string(GetCurrentProcessId()) + ".tmp").c_str(), nullptr);
  try {
    Win32HistoryFiles().Replace(path, "new\r\n");
    FAIL() << "the creation should have failed";
  } catch (const HistoryError& error) {
    // "ﾌｧｲﾙ ", " を作成できません"
    EXPECT_EQ(error.what(),
              "\xcc\xa7\xb2\xd9\x20" + path +
                  "\x20\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1");
  }
  EXPECT_EQ(ReadBytes(path), "old\r\n");
}

}  // namespace
}  // namespace korvane
