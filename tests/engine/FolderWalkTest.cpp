#include "engine/folders/FolderWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/folders/FolderSpec.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

// A scripted tree that logs every enumeration opened and closed, every file
// handed to the scan and every folder's identity asked for, in order.
class LoggingTree final : public FileSystem {
 public:
  std::map<std::string, std::vector<DirectoryEntry>> folders;
  std::map<std::string, FolderIdentity> identities;  // by folder path
  std::vector<std::string> log;

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    const size_t split = pattern.rfind('\\') + 1;
    const auto found = folders.find(pattern.substr(0, split));
    if (found == folders.end()) return nullptr;
    const std::string mask = pattern.substr(split);
    std::vector<DirectoryEntry> matching;
    for (const DirectoryEntry& entry : found->second) {
      const bool matches =
          mask == "*.*" || (mask.rfind("*.", 0) == 0 && entry.Name.size() >= mask.size() - 1 &&
                            entry.Name.ends_with(mask.substr(1)));
      if (matches) matching.push_back(entry);
    }
    if (matching.empty()) return nullptr;
    log.push_back("open " + pattern);
    return std::make_unique<Enumeration>(*this, pattern, std::move(matching));
  }
  bool HasAttributes(const std::string&) override { return true; }
  std::unique_ptr<InputFile> OpenForReading(const std::string&) override { return nullptr; }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    log.push_back("identify " + folder);
    const auto found = identities.find(folder);
    if (found == identities.end()) return std::nullopt;
    return found->second;
  }

 private:
  struct Enumeration final : DirectoryEnumeration {
    Enumeration(LoggingTree& tree, std::string pattern, std::vector<DirectoryEntry> entries)
        : tree(tree), pattern(std::move(pattern)), entries(std::move(entries)) {}
    ~Enumeration() override { tree.log.push_back("close " + pattern); }
    bool Next(DirectoryEntry& entry) override {
      if (next == entries.size()) return false;
      entry = entries[next++];
      return true;
    }
    LoggingTree& tree;
    std::string pattern;
    std::vector<DirectoryEntry> entries;
    size_t next = 0;
  };
};

struct LoggingVisitor final : WalkVisitor {
  explicit LoggingVisitor(std::vector<std::string>& log) : log(log) {}
  void SearchFile(const std::string& path) override {
    log.push_back("scan " + path);
    if (path == throwAt) throw std::runtime_error("out of memory");
  }
  std::vector<std::string>& log;
  std::string throwAt;
};

constexpr uint32_t kFile = kAttributeArchive;
constexpr uint32_t kFolder = kAttributeDirectory;

LoggingTree SmallTree() {
  LoggingTree tree;
  tree.folders["R\\"] = {{".", kFolder},
                         {"..", kFolder},
                         {"a.txt", kFile},
                         {"sub", kFolder},
                         {"b.log", kFile},
                         {".git", kFolder},
                         {"h.txt", kFile | kAttributeHidden},
                         {"sys", kFolder | kAttributeSystem},
                         {"ro.txt", kFile | kAttributeReadOnly}};
  tree.folders["R\\sub\\"] = {{".", kFolder}, {"..", kFolder}, {"c.txt", kFile}};
  tree.folders["R\\.git\\"] = {{"d.txt", kFile}};
  tree.folders["R\\sys\\"] = {{"e.txt", kFile}};
  return tree;
}

TEST(FolderWalkOrder, FilesFirstThenSubfoldersDepthFirst) {
  LoggingTree tree = SmallTree();
  LoggingVisitor visitor(tree.log);
  FolderWalk(tree, true, visitor).Walk("R\\", "*.txt");
  const std::vector<std::string> expected = {
      "open R\\*.txt", "scan R\\a.txt", "scan R\\ro.txt", "close R\\*.txt",
      // Subfolder pass: hidden and system entries never come through.
      "open R\\*.*",
      // sub, entered after the entries before it (., .., a.txt)
      "open R\\sub\\*.txt", "scan R\\sub\\c.txt", "close R\\sub\\*.txt", "open R\\sub\\*.*",
      "close R\\sub\\*.*",
      // .git is not entered
      "close R\\*.*"};
  EXPECT_EQ(tree.log, expected);
}

// Links (reparse points) to the root, to a folder above and to a sibling:
// only a link makes the walk ask for identities, those of the folders on its
// way down once each and only when a link is met; a link to a folder on the
// way down is passed over, one to a folder the walk has left is entered.
TEST(FolderWalkOrder, LinksBackUpArePassedOverOthersEntered) {
  constexpr uint32_t kLink = kFolder | kAttributeReparsePoint;
  LoggingTree tree;
  tree.folders["R\\"] = {{"a.txt", kFile}, {"up", kLink}, {"sub", kFolder}, {"side", kLink}};
  tree.folders["R\\sub\\"] = {{"c.txt", kFile}, {"back", kLink}};
  // What a link shows is the folder it leads to.
  tree.folders["R\\side\\"] = tree.folders["R\\sub\\"];
  for (const char* up : {"R\\up\\", "R\\sub\\back\\", "R\\side\\back\\"}) {
    tree.folders[up] = tree.folders["R\\"];
  }
  const FolderIdentity root{1, 1}, sub{1, 2};
  tree.identities = {{"R\\", root},      {"R\\up\\", root},
                     {"R\\sub\\", sub},  {"R\\sub\\back\\", root},
                     {"R\\side\\", sub}, {"R\\side\\back\\", root}};
  LoggingVisitor visitor(tree.log);
  FolderWalk(tree, true, visitor).Walk("R\\", "*.txt");
  const std::vector<std::string> expected = {
      "open R\\*.txt",
      "scan R\\a.txt",
      "close R\\*.txt",
      "open R\\*.*",
      "identify R\\up\\",
      "identify R\\",
      "open R\\sub\\*.txt",
      "scan R\\sub\\c.txt",
      "close R\\sub\\*.txt",
      "open R\\sub\\*.*",
      "identify R\\sub\\back\\",
      "identify R\\sub\\",
      "close R\\sub\\*.*",
      "identify R\\side\\",  // sub, no longer on the way down: entered
      "open R\\side\\*.txt",
      "scan R\\side\\c.txt",
      "close R\\side\\*.txt",
      "open R\\side\\*.*",
      "identify R\\side\\back\\",
      "identify R\\side\\",
      "close R\\side\\*.*",
      "close R\\*.*"};
  EXPECT_EQ(tree.log, expected);
}

TEST(FolderWalkOrder, WithoutSubfoldersNoSubfolderPass) {
  LoggingTree tree = SmallTree();
  LoggingVisitor visitor(tree.log);
  FolderWalk(tree, false, visitor).Walk("R\\", "*.*");
  const std::vector<std::string> expected = {"open R\\*.*", "scan R\\a.txt", "scan R\\b.log",
                                             "scan R\\ro.txt", "close R\\*.*"};
  EXPECT_EQ(tree.log, expected);
}

TEST(FolderWalkOrder, ErrorFromTheScanClosesEveryOpenEnumeration) {
  LoggingTree tree = SmallTree();
  LoggingVisitor visitor(tree.log);
  visitor.throwAt = "R\\sub\\c.txt";
  EXPECT_THROW(FolderWalk(tree, true, visitor).Walk("R\\", "*.txt"), std::runtime_error);
  std::map<std::string, int> openCount;
  for (const std::string& line : tree.log) {
    if (line.rfind("open ", 0) == 0) ++openCount[line.substr(5)];
    if (line.rfind("close ", 0) == 0) --openCount[line.substr(6)];
  }
  for (const auto& [pattern, open] : openCount) EXPECT_EQ(open, 0) << pattern;
  EXPECT_EQ(tree.log.back(), "close R\\*.*");
}

TEST(FolderWalkOrder, MissingFolderAndEmptyFolderGiveNothing) {
  LoggingTree tree;
  tree.folders["E\\"] = {};
  LoggingVisitor visitor(tree.log);
  FolderWalk(tree, true, visitor).Walk("missing\\", "*.*");
  FolderWalk(tree, true, visitor).Walk("E\\", "*.*");
  EXPECT_TRUE(tree.log.empty());
}

// The same rules on real folders, through the system's own enumeration.
struct CollectingVisitor final : WalkVisitor {
  void SearchFile(const std::string& path) override { scanned.push_back(path); }
  std::vector<std::string> scanned;
};

TEST(FolderWalkOnDisk, WalksARealTree) {
  test::TempFolder root;
  root.WriteFile("top.txt", "x");
  root.WriteFile("noext", "x");
  root.WriteFile(".profile", "x");
  root.WriteFile("sub/inner.txt", "x");
  root.WriteFile("sub/deeper/deep.txt", "x");
  root.WriteFile(".git/config", "x");
  root.MakeFolder("folder.txt");  // named like the mask, but a folder
  root.MakeFolder("empty");

  auto files = CreateFileSystem();
  CollectingVisitor all;
  FolderWalk(*files, true, all).Walk(root.Path(), "*.*");
  // Files of a folder come before anything below it; sibling order is the file system's.
  ASSERT_EQ(all.scanned.size(), 5u);
  std::vector<std::string> topLevel(all.scanned.begin(), all.scanned.begin() + 3);
  std::sort(topLevel.begin(), topLevel.end());
  EXPECT_EQ(topLevel, (std::vector<std::string>{root.PathOf(".profile"), root.PathOf("noext"),
                                                root.PathOf("top.txt")}));
  EXPECT_EQ(all.scanned[3], root.PathOf("sub/inner.txt"));
  EXPECT_EQ(all.scanned[4], root.PathOf("sub/deeper/deep.txt"));

  CollectingVisitor upper;
  FolderWalk(*files, true, upper).Walk(root.Path(), "*.TXT");
  std::sort(upper.scanned.begin(), upper.scanned.end());
  EXPECT_EQ(upper.scanned,
            (std::vector<std::string>{root.PathOf("sub/deeper/deep.txt"),
                                      root.PathOf("sub/inner.txt"), root.PathOf("top.txt")}));

  CollectingVisitor flat;
  FolderWalk(*files, false, flat).Walk(root.Path(), "*.txt");
  EXPECT_EQ(flat.scanned, std::vector<std::string>{root.PathOf("top.txt")});
}

#if defined(_WIN32)
TEST(FolderWalkOnDisk, JapaneseNamesEndingInASecondByteBackslash) {
  test::TempFolder root;
  // 表 (95 5C) and ソ (83 5C): on Windows their second byte is no separator.
  root.WriteFile("\x95\x5c/\x83\x5c.txt", "x");
  // 纊 (FA 5C) and 蕫 (FB 5C), extension characters: the same with lead bytes FA-FC.
  root.WriteFile("\xfa\x5c/\xfb\x5c.txt", "x");
  auto files = CreateFileSystem();
  CollectingVisitor visitor;
  FolderWalk(*files, true, visitor).Walk(root.Path(), "*.txt");
  std::sort(visitor.scanned.begin(), visitor.scanned.end());
  EXPECT_EQ(visitor.scanned, (std::vector<std::string>{root.PathOf("\x95\x5c/\x83\x5c.txt"),
                                                       root.PathOf("\xfa\x5c/\xfb\x5c.txt")}));
  // The folder box's text naming such a folder walks it.
  const FolderSpec folder = ParseFolderText(root.PathOf("\xfa\x5c") + "\\*.txt", AnsiCodePage());
  CollectingVisitor typed;
  FolderWalk(*files, false, typed).Walk(folder.StartFolder, folder.Mask);
  EXPECT_EQ(typed.scanned, std::vector<std::string>{root.PathOf("\xfa\x5c/\xfb\x5c.txt")});
}
#endif

}  // namespace
}  // namespace korvane
