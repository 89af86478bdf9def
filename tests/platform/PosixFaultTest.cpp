// The walk and the scan on real folders that change under them, and at
// scale: files that vanish or turn into folders, folders removed while the
// walk is inside them, files that grow or shrink while read, huge files and
// lines, wide and deep trees, long paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/folders/FolderWalk.h"
#include "engine/folders/ForwardingFileSystem.h"
#include "engine/scan/LineScanner.h"
#include "platform/Platform.h"
#include "support/SearchRun.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

std::string SystemPath(std::string path) {
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

// The real file system, with an action run when the enumeration delivers a
// given name or when a file has been read from once.
// The real file system, owned ahead of the wrapper around it: bases are
// built in the order they are listed.
struct OwnsRealFileSystem {
  std::unique_ptr<FileSystem> real = CreateFileSystem();
};

class ChangingFileSystem final : private OwnsRealFileSystem, public ForwardingFileSystem {
 public:
  ChangingFileSystem() : ForwardingFileSystem(*real) {}

  std::map<std::string, std::function<void()>> onDelivered;     // by entry name
  std::map<std::string, std::function<void()>> afterFirstRead;  // by path

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    return WrapOpened<Enumeration>(Inner().Enumerate(pattern), onDelivered);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    const auto action = afterFirstRead.find(path);
    return WrapOpened<File>(Inner().OpenForReading(path),
                            action == afterFirstRead.end() ? nullptr : action->second);
  }

 private:
  struct Enumeration final : ForwardingEnumeration {
    Enumeration(std::unique_ptr<DirectoryEnumeration> inner,
                std::map<std::string, std::function<void()>>& actions)
        : ForwardingEnumeration(std::move(inner)), actions(actions) {}
    bool Next(DirectoryEntry& entry) override {
      if (!ForwardingEnumeration::Next(entry)) return false;
      if (auto action = actions.find(entry.Name); action != actions.end()) action->second();
      return true;
    }
    std::map<std::string, std::function<void()>>& actions;
  };
  struct File final : ForwardingFile {
    File(std::unique_ptr<InputFile> inner, std::function<void()> action)
        : ForwardingFile(std::move(inner)), action(std::move(action)) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      const std::ptrdiff_t got = ForwardingFile::Read(buffer, capacity);
      if (action) std::exchange(action, nullptr)();
      return got;
    }
    std::function<void()> action;
  };
};

// Bytes the program has allocated and not yet freed (under AddressSanitizer,
// without what it keeps in quarantine).
size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

using test::SearchRun;
using test::SortedPaths;

TEST(ChangingFolders, FilesThatVanishOrTurnIntoFoldersAreSkipped) {
  test::TempFolder root;
  const std::string kept = root.WriteFile("kept.txt", "hit\n");
  const std::string gone = root.WriteFile("gone.txt", "hit\n");
  const std::string folder = root.WriteFile("folder.txt", "hit\n");
  ChangingFileSystem files;
  files.onDelivered["gone.txt"] = [&] { std::filesystem::remove(SystemPath(gone)); };
  files.onDelivered["folder.txt"] = [&] {
    std::filesystem::remove(SystemPath(folder));
    std::filesystem::create_directory(SystemPath(folder));
  };
  EXPECT_EQ(SortedPaths(SearchRun(files, "hit").Walk(root.Path())), std::vector<std::string>{kept});
}

TEST(ChangingFolders, FolderRemovedWhileTheWalkIsInsideIt) {
  test::TempFolder root;
  root.WriteFile("sub/a.txt", "hit\n");
  root.WriteFile("sub/b.txt", "hit\n");
  root.WriteFile("sub/deeper/c.txt", "hit\n");
  const std::string after = root.WriteFile("z/after.txt", "hit\n");
  ChangingFileSystem files;
  bool removed = false;
  auto removeSub = [&] {
    if (!std::exchange(removed, true)) std::filesystem::remove_all(SystemPath(root.PathOf("sub")));
  };
  files.onDelivered["a.txt"] = removeSub;
  files.onDelivered["b.txt"] = removeSub;
  const auto rows = SearchRun(files, "hit").Walk(root.Path());
  EXPECT_TRUE(removed);
  // Whatever of the removed folder was still read, the walk went on to the rest.
  EXPECT_EQ(SortedPaths(rows).back(), after);
}

TEST(ChangingFolders, FilesThatGrowOrShrinkWhileRead) {
  test::TempFolder root;
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "line " + std::to_string(i) + " hit\n";
  const std::string shrinking = root.WriteFile("a-shrinking.txt", lines);
  const std::string growing = root.WriteFile("b-growing.txt", lines);
  ChangingFileSystem files;
  files.afterFirstRead[shrinking] = [&] { truncate(SystemPath(shrinking).c_str(), 100); };
  files.afterFirstRead[growing] = [&] {
    std::ofstream(SystemPath(growing), std::ios::app) << "new hit\n";
  };
  const auto rows = SearchRun(files, "hit", true, 4096).Walk(root.Path());
  std::map<std::string, size_t> perFile;
  for (const auto& row : rows) ++perFile[row.Path];
  // The shrunk file ends early; the grown one is read to its new end.
  EXPECT_LT(perFile[shrinking], 2000u);
  EXPECT_EQ(perFile[growing], 2001u);
  const auto last = std::find_if(rows.rbegin(), rows.rend(),
                                 [&](const test::Row& row) { return row.Path == growing; });
  EXPECT_EQ(last->LineText, "new hit");
}

// The peak resident size since the last ResetPeakResident(): VmHWM only ever
// rises, so without the reset it would tell what an earlier test needed.
size_t PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
  }
  return 0;
}

// Sets the peak back to the present resident size (Linux 4.0 and later).
bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

TEST(Scale, HugeFileAndHugeLineInBoundedMemory) {
  test::TempFolder root;
  const std::string small = root.WriteFile("small.bin", std::string(1 << 20, 'a') + "\nend\n");
  const std::string sparse = root.PathOf("sparse.bin");
  {
    const int fd = open(SystemPath(sparse).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(ftruncate(fd, (int64_t{4} << 30) - 4), 0);
    ASSERT_EQ(pwrite(fd, "end\n", 4, (int64_t{4} << 30) - 4), 4);
    close(fd);
  }
  const std::string longLine = root.WriteFile("line.txt", std::string(10 << 20, 'x') + "end\n");
  auto files = CreateFileSystem();
  LineScanner scanner(*files, "end", true, AnsiCaseFolding());

  test::RecordingSink smallRows;
  ASSERT_TRUE(ResetPeakResident()) << "cannot reset the peak resident size";
  scanner.SearchFile(small, smallRows);
  const size_t afterSmall = PeakResidentKiB();
  test::RecordingSink sparseRows, lineRows;
  ASSERT_TRUE(ResetPeakResident());
  scanner.SearchFile(sparse, sparseRows);
  scanner.SearchFile(longLine, lineRows);
  const size_t afterHuge = PeakResidentKiB();

  // The last piece of 4 GiB of NUL bytes cut into 1023-byte pieces.
  const int64_t sparsePieces = ((int64_t{4} << 30) - 4 + 1022) / 1023;
  ASSERT_EQ(sparseRows.rows.size(), 1u);
  EXPECT_EQ(sparseRows.rows[0].LineNumber, sparsePieces + 1);
  ASSERT_EQ(lineRows.rows.size(), 1u);
  EXPECT_EQ(lineRows.rows[0].LineNumber, (int64_t{10 << 20} + 3 + 1 + 1022) / 1023);
  // Reading 4 GiB and a 10 MiB line takes no more memory than 1 MiB did.
  EXPECT_LT(afterHuge - afterSmall, 8 * 1024u)
      << afterSmall << " KiB, then " << afterHuge << " KiB";
}

TEST(Scale, WideTreeDeepTreeAndLongPaths) {
  test::TempFolder root;
  for (int i = 0; i < 100000; ++i) {
    const std::string path = SystemPath(root.PathOf("wide/" + std::to_string(i % 100)));
    if (i < 100) std::filesystem::create_directories(path);
    std::ofstream(path + "/" + std::to_string(i) + ".txt") << "x";
  }
  std::string deep = "deep";
  for (int i = 0; i < 200; ++i) deep += "/level" + std::to_string(i);
  const std::string bottom = root.WriteFile(deep + "/bottom.txt", "found\n");
  const std::string longName(200, 'n');
  const std::string longPath = root.WriteFile(longName + "/" + longName + "/long.txt", "found\n");
  ASSERT_GT(longPath.size(), 400u);

  auto files = CreateFileSystem();
  SearchRun all(*files, "found");
  EXPECT_EQ(SortedPaths(all.Walk(root.Path())), (std::vector<std::string>{bottom, longPath}));
  EXPECT_EQ(all.files, 100002u);

  // The walk keeps no list of files: what it holds is the current path and
  // one open folder per level, however many files the tree has.
  // The most heap in use at any file of a walk.
  size_t peak = 0;
  auto sample = [&] { peak = std::max(peak, LiveHeapBytes()); };
  SearchRun wide(*files, "found");
  wide.beforeEachFile = sample;
  const size_t beforeWide = LiveHeapBytes();
  wide.Walk(root.PathOf("wide\\"));
  EXPECT_EQ(wide.files, 100000u);
  EXPECT_LT(peak - beforeWide, 1u << 20) << peak - beforeWide;
  SearchRun deepRun(*files, "found");
  deepRun.beforeEachFile = sample;
  peak = 0;
  const size_t beforeDeep = LiveHeapBytes();
  deepRun.Walk(root.PathOf("deep\\"));
  EXPECT_EQ(deepRun.files, 1u);
  EXPECT_LT(peak - beforeDeep, 200 * (64u << 10)) << peak - beforeDeep;
}

}  // namespace
}  // namespace korvane
