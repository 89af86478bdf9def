#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/FolderWalk.h"
#include "engine/LineScanner.h"
#include "platform/Platform.h"
#include "platform/posix/WildcardMatch.h"
#include "support/RecordingSink.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

TEST(WildcardMatch, WindowsStyleMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "noext", true},     {"*.*", ".profile", true},      {"*.txt", "a.txt", true},
      {"*.TXT", "a.txt", true},   {"*.txt", "a.txt.bak", false},  {"a?c.*", "abc.log", true},
      {"a?c.*", "abc", true},     {"a?c.*", "ac.log", false},     {"*.", "noext", true},
      {"*.", "a.txt", false},     {"*", "anything.at.all", true}, {"x.txt", "X.TXT", true},
      {"*a*b", "xxaxxbxb", true}, {"*a*b", "xxaxxbx", false},     {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

struct Collecting final : WalkVisitor {
  void SearchFile(const std::string& path) override { scanned.push_back(path); }
  std::vector<std::string> scanned;
};

TEST(PosixPlatform, ALinkLoopEndsTheWalk) {
  test::TempFolder root;
  root.WriteFile("a/file.txt", "x");
  const std::string system = root.Path().substr(0, root.Path().size() - 1);
  ASSERT_EQ(symlink("..", (system + "/a/up").c_str()), 0);
  auto files = CreateFileSystem();
  Collecting visitor;
  FolderWalk(*files, true, visitor).Walk(root.Path(), "*.txt");
  // The loop is followed until the system refuses the path; it ends.
  EXPECT_GT(visitor.scanned.size(), 1u);
  EXPECT_EQ(visitor.scanned.front(), root.PathOf("a/file.txt"));
}

TEST(PosixPlatform, PipesAndFoldersAreNotReadAsFiles) {
  test::TempFolder root;
  const std::string system = root.Path().substr(0, root.Path().size() - 1);
  ASSERT_EQ(mkfifo((system + "/pipe.txt").c_str(), 0600), 0);
  root.MakeFolder("dir.txt");
  auto files = CreateFileSystem();
  EXPECT_EQ(files->OpenForReading(root.PathOf("pipe.txt")), nullptr);
  EXPECT_EQ(files->OpenForReading(root.PathOf("dir.txt")), nullptr);
  EXPECT_EQ(files->OpenForReading(root.PathOf("missing.txt")), nullptr);
}

TEST(PosixPlatform, ScansRealFilesAndTestsFolders) {
  test::TempFolder root;
  const std::string path = root.WriteFile("sub/a.txt", "one\r\ntwo\r\n");
  auto files = CreateFileSystem();
  EXPECT_TRUE(files->HasAttributes(root.PathOf("sub\\")));
  EXPECT_FALSE(files->HasAttributes(root.PathOf("nothing\\")));
  test::RecordingSink sink;
  LineScanner(*files, "TWO", false, AnsiCaseFolding()).SearchFile(path, sink);
  EXPECT_EQ(sink.rows, (std::vector<test::Row>{{path, 2, "two"}}));
}

// All of a file, read in pieces of `capacity` bytes, and the number of reads
// it took until one returned 0.
std::pair<std::string, int> ReadAll(InputFile& file, size_t capacity) {
  std::string bytes;
  std::vector<char> buffer(capacity);
  for (int reads = 1;; ++reads) {
    const std::ptrdiff_t got = file.Read(buffer.data(), capacity);
    if (got <= 0) return {bytes, reads};
    bytes.append(buffer.data(), static_cast<size_t>(got));
  }
}

TEST(PosixPlatform, ReadsEveryByteWhateverTheSize) {
  test::TempFolder root;
  auto files = CreateFileSystem();
  for (size_t size : {0, 1, 99, 100, 101, 1000}) {
    std::string bytes(size, 'x');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    const std::string path = root.WriteFile("f" + std::to_string(size) + ".txt", bytes);
    auto file = files->OpenForReading(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(*file, 100).first, bytes) << size;
  }
}

TEST(PosixPlatform, AShortReadAtTheSizeOnOpeningEndsTheFile) {
  test::TempFolder root;
  const std::string path = root.WriteFile("f.txt", "0123456789");
  const std::string system = root.Path().substr(0, root.Path().size() - 1) + "/f.txt";
  auto files = CreateFileSystem();

  // Grown after opening, before the first read: the read gives more than the
  // size seen on opening, and the file is read on to its new end.
  auto grown = files->OpenForReading(path);
  ASSERT_NE(grown, nullptr);
  std::ofstream(system, std::ios::app) << "abc";
  EXPECT_EQ(ReadAll(*grown, 100), (std::pair<std::string, int>{"0123456789abc", 2}));

  // Read short at exactly the size seen on opening: that is the end, without
  // another read of the system, even if the file grows afterwards.
  auto whole = files->OpenForReading(path);
  ASSERT_NE(whole, nullptr);
  char buffer[100];
  ASSERT_EQ(whole->Read(buffer, sizeof buffer), 13);
  std::ofstream(system, std::ios::app) << "def";
  EXPECT_EQ(whole->Read(buffer, sizeof buffer), 0);

  // A read that fills the buffer says nothing about the end: the next one asks.
  auto exact = files->OpenForReading(path);
  ASSERT_NE(exact, nullptr);
  ASSERT_EQ(exact->Read(buffer, 16), 16);
  EXPECT_EQ(exact->Read(buffer, 16), 0);
}

TEST(PosixPlatform, FilesOfTheFolderListedLastAndOfOthersAreOpenedAlike) {
  test::TempFolder root;
  const std::string inA = root.WriteFile("a/same.txt", "in a");
  const std::string inB = root.WriteFile("b/same.txt", "in b");
  const std::string inRoot = root.WriteFile("same.txt", "in root");
  auto files = CreateFileSystem();
  auto read = [&](const std::string& path) {
    auto file = files->OpenForReading(path);
    return file ? ReadAll(*file, 64).first : std::string("(none)");
  };

  auto listing = files->Enumerate(root.PathOf("a/*.txt"));
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(read(inA), "in a");
  EXPECT_EQ(read(inB), "in b");
  EXPECT_EQ(read(inRoot), "in root");
  EXPECT_EQ(read(root.PathOf("a/missing.txt")), "(none)");
  EXPECT_EQ(read(root.PathOf("a/")), "(none)");
  listing.reset();
  EXPECT_EQ(read(inA), "in a");
  EXPECT_EQ(read(inB), "in b");
}

TEST(PosixPlatform, ASecondListingOfAFolderSeesItAsItIsThen) {
  test::TempFolder root;
  root.WriteFile("one.txt", "1");
  auto files = CreateFileSystem();
  auto names = [&](const std::string& mask) {
    std::vector<std::string> found;
    auto listing = files->Enumerate(root.Path() + mask);
    DirectoryEntry entry;
    while (listing && listing->Next(entry)) {
      if (entry.Name != "." && entry.Name != "..") found.push_back(entry.Name);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(names("*.txt"), std::vector<std::string>{"one.txt"});
  root.WriteFile("two.txt", "2");
  root.MakeFolder("sub");
  EXPECT_EQ(names("*.*"), (std::vector<std::string>{"one.txt", "sub", "two.txt"}));
  EXPECT_EQ(names("*.txt"), (std::vector<std::string>{"one.txt", "two.txt"}));

  // Two listings of one folder at the same time are independent.
  auto first = files->Enumerate(root.Path() + "*.txt");
  auto second = files->Enumerate(root.Path() + "*.txt");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  std::vector<std::string> seen;
  DirectoryEntry entry;
  while (first->Next(entry)) seen.push_back(entry.Name);
  while (second->Next(entry)) seen.push_back(entry.Name);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"one.txt", "one.txt", "two.txt", "two.txt"}));
}

}  // namespace
}  // namespace korvane
