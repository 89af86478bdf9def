// The walk and the scan on real folders through the Windows file system, with
// the attributes, aliases and sharing rules that only it has.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/FolderSpec.h"
#include "engine/FolderWalk.h"
#include "engine/LineScanner.h"
#include "platform/Platform.h"
#include "support/SearchRun.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::SortedPaths;

FileSystem& SystemFiles() {
  static const std::unique_ptr<FileSystem> files = CreateFileSystem();
  return *files;
}

test::SearchRun Search(std::string_view searchText, bool includeSubfolders) {
  return test::SearchRun(SystemFiles(), searchText, includeSubfolders);
}

TEST(Win32Search, HiddenAndSystemFilesAndFoldersAreSkipped) {
  test::TempFolder root;
  const std::string plain = root.WriteFile("plain.txt", "hit\n");
  const std::string readOnly = root.WriteFile("readonly.txt", "hit\n");
  SetFileAttributesA(root.WriteFile("hidden.txt", "hit\n").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(root.WriteFile("system.txt", "hit\n").c_str(), FILE_ATTRIBUTE_SYSTEM);
  root.WriteFile("hid/inside.txt", "hit\n");
  root.WriteFile("sys/inside.txt", "hit\n");
  const std::string visible = root.WriteFile("open/inside.txt", "hit\n");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(root.PathOf("hid").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(root.PathOf("sys").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);

  EXPECT_EQ(SortedPaths(Search("hit", true).Run(root.Path())),
            (std::vector<std::string>{visible, plain, readOnly}));
}

TEST(Win32Search, MaskMatchesLetterCaseFreelyAndThroughShortAliases) {
  test::TempFolder root;
  const std::string page = root.WriteFile("page.html", "hit\n");
  const std::string upper = root.WriteFile("a.txt", "hit\n");
  root.WriteFile("b.text", "hit\n");
  root.MakeFolder("folder.htm");  // a folder named like the mask is no file
  EXPECT_EQ(SortedPaths(Search("hit", false).Run(root.PathOf("*.htm"))),
            std::vector<std::string>{page});
  EXPECT_EQ(SortedPaths(Search("hit", false).Run(root.PathOf("*.TXT"))),
            std::vector<std::string>{upper});
}

TEST(Win32Search, FileLockedAgainstReadingIsSkippedOthersAreScanned) {
  test::TempFolder root;
  const std::string locked = root.WriteFile("a-locked.txt", "hit\n");
  const std::string writing = root.WriteFile("b-writing.txt", "hit\n");
  const std::string later = root.WriteFile("c-later.txt", "hit\n");
  const HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE writer = CreateFileA(writing.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const auto rows = Search("hit", false).Run(root.Path());
  CloseHandle(lock);
  CloseHandle(writer);
  EXPECT_EQ(SortedPaths(rows), (std::vector<std::string>{writing, later}));
}

// Another program renames or deletes a file while the scan holds it open, at
// its first hit: both succeed, and the scan reads the file to its end.
TEST(Win32Search, AFileCanBeRenamedOrDeletedWhileItIsScanned) {
  test::TempFolder root;
  // The second hit lies beyond the first block: it is read after the change.
  std::string text = "hit one\r\n";
  for (int line = 0; line < 30000; ++line) text += "filler line\r\n";
  ASSERT_GT(text.size(), LineScanner::kDefaultBlockSize);
  text += "hit two\r\n";
  const std::string deleted = root.WriteFile("deleted.txt", text);
  const std::string renamed = root.WriteFile("renamed.txt", text);
  const std::string moved = root.PathOf("moved.txt");

  struct ChangingSink final : HitSink {
    explicit ChangingSink(std::function<bool()> change) : change(std::move(change)) {}
    void Add(const SearchHit& hit) override {
      if (lines.empty()) changed = change();
      lines.push_back(std::to_string(hit.LineNumber) + ":" + std::string(hit.LineText));
    }
    std::function<bool()> change;
    bool changed = false;
    std::vector<std::string> lines;
  };
  const std::vector<std::string> both = {"1:hit one", "30002:hit two"};
  LineScanner scanner(SystemFiles(), "hit", true, AnsiCaseFolding());

  ChangingSink deleting([&] { return DeleteFileA(deleted.c_str()) != FALSE; });
  scanner.SearchFile(deleted, deleting);
  EXPECT_TRUE(deleting.changed) << GetLastError();
  EXPECT_EQ(deleting.lines, both);
  EXPECT_EQ(GetFileAttributesA(deleted.c_str()), INVALID_FILE_ATTRIBUTES);

  ChangingSink renaming([&] { return MoveFileA(renamed.c_str(), moved.c_str()) != FALSE; });
  scanner.SearchFile(renamed, renaming);
  EXPECT_TRUE(renaming.changed) << GetLastError();
  EXPECT_EQ(renaming.lines, both);
  EXPECT_NE(GetFileAttributesA(moved.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32Search, JapaneseFolderAndFileNames) {
  test::TempFolder root;
  // 表 and ソ end in 0x5C; 検索 (8C 9F 8D F5) in the text is found by bytes.
  const std::string path = root.WriteFile("\x95\x5c/\x83\x5c.txt", "x\r\n\x8c\x9f\x8d\xf5\r\n");
  const auto rows = Search("\x8c\x9f\x8d\xf5", true).Run(root.PathOf("\x95\x5c"));
  EXPECT_EQ(rows, (std::vector<test::Row>{{path, 2, "\x8c\x9f\x8d\xf5"}}));
}

// Paths of 260 bytes or more: nothing is cut and nothing overflows; whether
// such a folder is searched is the system's verdict on the ANSI functions.
TEST(Win32Search, LongPathsAreLeftToTheSystem) {
  test::TempFolder root;
  const std::string name(60, 'n');
  std::string folder = root.Path();
  std::vector<std::string> files;
  for (int level = 0; level < 5; ++level) {
    folder += name + std::to_string(level) + "\\";
    // Made with the wide functions, which take long paths.
    const std::string wide = "\\\\?\\" + folder;
    std::wstring widePath(wide.begin(), wide.end());
    ASSERT_TRUE(CreateDirectoryW(widePath.c_str(), nullptr)) << folder.size();
    const std::wstring file = widePath + L"hit.txt";
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, "hit\n", 4, &written, nullptr);
    CloseHandle(handle);
    files.push_back(folder + "hit.txt");
  }
  ASSERT_GT(files.back().size(), 300u);
  const auto rows = Search("hit", true).Run(root.Path());
  size_t longestListed = 0;
  for (const std::string& file : files) {
    const std::string parent = file.substr(0, file.rfind('\\') + 1);
    const bool systemListsIt = [&] {
      WIN32_FIND_DATAA found;
      const HANDLE find = FindFirstFileA((parent + "*.*").c_str(), &found);
      if (find == INVALID_HANDLE_VALUE) return false;
      FindClose(find);
      return true;
    }();
    const bool reported = std::any_of(rows.begin(), rows.end(),
                                      [&](const test::Row& row) { return row.Path == file; });
    EXPECT_EQ(reported, systemListsIt) << file.size() << " bytes";
    if (systemListsIt) longestListed = std::max(longestListed, parent.size());
  }
  // Which limit this system has: the figure the documentation quotes.
  std::printf(
      "[ limit    ] the ANSI enumeration listed folders of up to %zu bytes "
      "(tried up to %zu)\n",
      longestListed, files.back().rfind('\\') + 1);
  EXPECT_EQ(SortedPaths(rows).front(), files.front());
}

}  // namespace
}  // namespace korvane
