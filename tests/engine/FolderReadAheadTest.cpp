// Folders listed ahead of the walk: in the walk's order, each once, links and
// the folders the walk passes over left out, never further ahead than
// allowed, and ended by a stop or a failing listing.
#include "engine/folders/FolderReadAhead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korvane {
namespace {

using namespace std::chrono_literals;

// A scripted tree that records every listing asked for, safely from any
// thread, and lets a test wait for a number of them.
class RecordingTree final : public FileSystem {
 public:
  std::map<std::string, std::vector<DirectoryEntry>> folders;  // by folder path
  std::string throwing;                                        // a folder whose listing throws

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    const std::string folder = pattern.substr(0, pattern.rfind('\\') + 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listed_.push_back(pattern);
      changed_.notify_all();
    }
    if (folder == throwing) throw std::runtime_error("cannot list " + folder);
    const auto found = folders.find(folder);
    if (found == folders.end()) return nullptr;
    return std::make_unique<Listing>(found->second);
  }
  bool HasAttributes(const std::string&) override { return true; }
  std::unique_ptr<InputFile> OpenForReading(const std::string&) override { return nullptr; }
  std::optional<FolderIdentity> IdentifyFolder(const std::string&) override { return std::nullopt; }

  std::vector<std::string> Listed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return listed_;
  }
  // True once `count` listings have been asked for, within a generous time.
  bool WaitForListings(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return listed_.size() >= count; });
  }

 private:
  struct Listing final : DirectoryEnumeration {
    explicit Listing(const std::vector<DirectoryEntry>& entries) : entries(entries) {}
    bool Next(DirectoryEntry& entry) override {
      if (next == entries.size()) return false;
      entry = entries[next++];
      return true;
    }
    const std::vector<DirectoryEntry>& entries;
    size_t next = 0;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> listed_;
};

DirectoryEntry Folder(std::string name, uint32_t more = 0) {
  return {std::move(name), kAttributeDirectory | more};
}
DirectoryEntry File(std::string name) {
  return {std::move(name), kAttributeArchive};
}

// C:\top\ with plain folders two deep, and the folders a walk does not
// enter (hidden, system, dot names) or that only a walk enters (a link).
void FillTree(RecordingTree& tree) {
  tree.folders["C:\\top\\"] = {File("a.txt"),
                               Folder("one"),
                               Folder("hidden", kAttributeHidden),
                               Folder("system", kAttributeSystem),
                               Folder(".git"),
                               Folder("link", kAttributeReparsePoint),
                               Folder("two")};
  tree.folders["C:\\top\\one\\"] = {Folder("deep"), File("b.txt"), Folder("next")};
  tree.folders["C:\\top\\one\\deep\\"] = {File("c.txt")};
  tree.folders["C:\\top\\one\\next\\"] = {};
  tree.folders["C:\\top\\two\\"] = {File("d.txt")};
}

const std::vector<std::string> kWalkOrder = {
    "C:\\top\\*.*",      "C:\\top\\one\\*.*", "C:\\top\\one\\deep\\*.*", "C:\\top\\one\\next\\*.*",
    "C:\\top\\two\\*.*",
};

TEST(FolderReadAhead, ListsEveryFolderTheWalkEntersOnceInItsOrderButLinks) {
  RecordingTree tree;
  FillTree(tree);
  FolderReadAhead readAhead(tree);
  readAhead.Allow(100);
  readAhead.Run("C:\\top\\");
  EXPECT_EQ(tree.Listed(), kWalkOrder);
}

TEST(FolderReadAhead, ListsNoFurtherAheadOfTheWalkThanAllowed) {
  RecordingTree tree;
  FillTree(tree);
  FolderReadAhead readAhead(tree);
  readAhead.Allow(2);
  std::thread lister([&] { readAhead.Run("C:\\top\\"); });
  // Each step: what the walk and the allowance let it list, and a while
  // after that nothing more.
  auto expectListed = [&](size_t count) {
    ASSERT_TRUE(tree.WaitForListings(count)) << count;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(tree.Listed().size(), count);
  };
  expectListed(2);
  readAhead.WalkEntered();
  expectListed(3);
  readAhead.Allow(0);  // held where the walk is
  readAhead.WalkEntered();
  readAhead.WalkEntered();
  expectListed(3);
  readAhead.WalkEntered();
  expectListed(4);
  readAhead.Allow(10);
  lister.join();
  EXPECT_EQ(tree.Listed(), kWalkOrder);
}

TEST(FolderReadAhead, AStopEndsItWhileItWaitsAndNothingIsListedAfter) {
  RecordingTree tree;
  FillTree(tree);
  FolderReadAhead readAhead(tree);
  readAhead.Allow(1);
  std::thread lister([&] { readAhead.Run("C:\\top\\"); });
  ASSERT_TRUE(tree.WaitForListings(1));
  readAhead.Stop();
  lister.join();
  readAhead.WalkEntered();
  readAhead.Allow(10);
  EXPECT_EQ(tree.Listed(), std::vector<std::string>{"C:\\top\\*.*"});
}

TEST(FolderReadAhead, AListingThatThrowsEndsItQuietly) {
  RecordingTree tree;
  FillTree(tree);
  tree.throwing = "C:\\top\\one\\";
  FolderReadAhead readAhead(tree);
  readAhead.Allow(100);
  EXPECT_NO_THROW(readAhead.Run("C:\\top\\"));
  EXPECT_EQ(tree.Listed(), (std::vector<std::string>{"C:\\top\\*.*", "C:\\top\\one\\*.*"}));
}

}  // namespace
}  // namespace korvane
