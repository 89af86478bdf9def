// The walk and the scan on real folders through the Windows file system, with
// the attributes, aliases and sharing rules that only it has.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/folders/FolderSpec.h"
#include "engine/folders/FolderWalk.h"
#include "engine/scan/LineScanner.h"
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

// Symbolic links to folders, made as this system allows: with
// CreateSymbolicLinkA where it makes them; under Wine 8, whose
// CreateSymbolicLinkA reports success and makes nothing and which refuses
// junctions (FSCTL_SET_REPARSE_POINT: ERROR_NOT_SUPPORTED), as Unix symbolic
// links made by the Unix program ln, which Wine starts like any other and
// which it lists as folders that are reparse points (0x410). Removed when the
// object goes, before the folder that holds them.
class FolderLinks {
 public:
  FolderLinks() = default;
  FolderLinks(const FolderLinks&) = delete;
  FolderLinks& operator=(const FolderLinks&) = delete;
  ~FolderLinks() {
    for (const auto& [link, unix] : made_) {
      // Wine's RemoveDirectoryA on a Unix link removes the folder it leads to.
      if (!unix) {
        RemoveDirectoryA(link.c_str());
        continue;
      }
      RunUnix("rm", "", link);
      Await([&] { return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
    }
  }

  // A link at `where` to `target`, a path relative to the link's folder
  // ("..", "..\\b"). True when the system lists it as a folder and a link.
  bool Make(const std::string& where, const std::string& target) {
    bool unix = false;
    if (!CreateSymbolicLinkA(where.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !IsFolderLink(where)) {
      std::string unixTarget = target;
      std::replace(unixTarget.begin(), unixTarget.end(), '\\', '/');
      RunUnix("ln", "-s " + unixTarget, where);
      unix = true;
    }
    if (!Await([&] { return IsFolderLink(where); })) return false;
    made_.emplace_back(where, unix);
    return true;
  }

 private:
  // Wine's wait for a Unix process returns before the process ends: the
  // outcome is awaited instead, for up to 10 s.
  template <typename Done>
  static bool Await(Done done) {
    for (int tries = 0; tries < 1000; ++tries) {
      if (done()) return true;
      Sleep(10);
    }
    return false;
  }

  static bool IsFolderLink(const std::string& path) {
    WIN32_FIND_DATAA found;
    const HANDLE find = FindFirstFileA(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    const DWORD link = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return (found.dwFileAttributes & link) == link;
  }

  // Runs /bin/<program> with `options` and the Unix name of `path`, under
  // Wine only (on Windows there is no such function and nothing happens).
  static void RunUnix(const std::string& program, const std::string& options,
                      const std::string& path) {
    using UnixName = char*(__cdecl*)(const WCHAR*);
    const auto unixName = reinterpret_cast<UnixName>(
        GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name"));
    if (!unixName) return;
    std::wstring wide(path.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(),
                                    static_cast<int>(wide.size())));
    char* unixPath = unixName(wide.c_str());
    if (!unixPath) return;
    std::string command = "Z:\\bin\\" + program + " " + options + " \"" + unixPath + "\"";
    HeapFree(GetProcessHeap(), 0, unixPath);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }

  std::vector<std::pair<std::string, bool>> made_;  // each link, and whether made by ln
};

// A link to a folder on the walk's way down (the folder above, itself, one
// through a chain of links) is passed over; one to another folder is walked.
TEST(Win32Search, LinksBackUpArePassedOverOthersWalked) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    // Where, to what; each made after its target (Wine lists a link to
    // nothing as a file).
    std::vector<std::pair<const char*, const char*>> links;
    std::vector<const char*> found;
  };
  const Case cases[] = {
      {"a link to the folder above", {"a/f.txt"}, {{"a/up", ".."}}, {"a/f.txt"}},
      {"two links to the folder above", {"a/f.txt"}, {{"a/x", ".."}, {"a/y", ".."}}, {"a/f.txt"}},
      {"links between siblings",
       {"a/f.txt", "b/g.txt"},
       {{"a/toB", "..\\b"}, {"b/toA", "..\\a"}},
       {"a/f.txt", "a/toB/g.txt", "b/g.txt", "b/toA/f.txt"}},
      {"a chain of links that ends in the root",
       {"a/f.txt"},
       {{"c2", "."}, {"c1", "c2"}, {"a/hop", "..\\c1"}},
       {"a/f.txt"}},
  };
  for (const Case& c : cases) {
    test::TempFolder root;
    FolderLinks links;
    for (const char* file : c.files) root.WriteFile(file, "hit\n");
    for (const auto& [where, target] : c.links) {
      ASSERT_TRUE(links.Make(root.PathOf(where), target)) << c.name << ": " << where;
    }
    test::SearchRun run = Search("hit", true);
    run.beforeEachFile = [&] {
      if (run.files > 100) throw std::runtime_error("the walk runs in circles");
    };
    std::vector<std::string> expected;
    for (const char* file : c.found) expected.push_back(root.PathOf(file));
    EXPECT_EQ(SortedPaths(run.Run(root.Path())), expected) << c.name;
  }
}

// A link is listed as a folder and a reparse point, and leads to the very
// folder its target is: the same identity, another than its parent's.
TEST(Win32Search, ALinkHasTheIdentityOfItsTarget) {
  test::TempFolder root;
  FolderLinks links;
  root.MakeFolder("a");
  ASSERT_TRUE(links.Make(root.PathOf("toA"), "a"));
  std::vector<std::pair<std::string, uint32_t>> listed;
  auto listing = SystemFiles().Enumerate(root.Path() + "*.*");
  DirectoryEntry entry;
  while (listing && listing->Next(entry)) listed.emplace_back(entry.Name, entry.Attributes);
  listing.reset();
  const auto attributesOf = [&](const std::string& name) {
    for (const auto& [listedName, attributes] : listed) {
      if (listedName == name) return attributes & (kAttributeDirectory | kAttributeReparsePoint);
    }
    return uint32_t{0};
  };
  EXPECT_EQ(attributesOf("a"), uint32_t{kAttributeDirectory});
  EXPECT_EQ(attributesOf("toA"), uint32_t{kAttributeDirectory | kAttributeReparsePoint});
  const auto a = SystemFiles().IdentifyFolder(root.PathOf("a\\"));
  ASSERT_TRUE(a);
  EXPECT_EQ(SystemFiles().IdentifyFolder(root.PathOf("toA\\")), a);
  EXPECT_EQ(SystemFiles().IdentifyFolder(root.PathOf("toA")), a);
  EXPECT_NE(SystemFiles().IdentifyFolder(root.Path()), a);
  EXPECT_EQ(SystemFiles().IdentifyFolder(root.WriteFile("f.txt", "x")), std::nullopt);
  EXPECT_EQ(SystemFiles().IdentifyFolder(root.PathOf("missing\\")), std::nullopt);
}

}  // namespace
}  // namespace korvane
