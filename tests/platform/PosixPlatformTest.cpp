#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
      {"*.*", "noext", true},      {"*.*", ".profile", true},   {"*.txt", "a.txt", true},
      {"*.TXT", "a.txt", true},    {"*.txt", "a.txt.bak", false}, {"a?c.*", "abc.log", true},
      {"a?c.*", "abc", true},      {"a?c.*", "ac.log", false},  {"*.", "noext", true},
      {"*.", "a.txt", false},      {"*", "anything.at.all", true}, {"x.txt", "X.TXT", true},
      {"*a*b", "xxaxxbxb", true},  {"*a*b", "xxaxxbx", false},  {"", "a", false},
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

}  // namespace
}  // namespace korvane
