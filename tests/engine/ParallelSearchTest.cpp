// With more than one thread the search scans ahead of the delivery: while the
// file that is next to be delivered is still being opened, another thread
// already opens the file after it. The rows stay those of one thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "engine/codepage/CaseFolding.h"
#include "engine/search/FolderSearch.h"
#include "support/MemoryTree.h"
#include "support/RecordingSink.h"
#include "support/SearchChecks.h"
#include "support/SearchConfigurations.h"

namespace korvane {
namespace {

using test::MemoryTree;
using test::SearchConfiguration;

// Long enough never to run out on a busy machine, short enough that a search
// that does not work ahead fails instead of hanging.
constexpr auto kPatience = std::chrono::seconds(20);

TEST(ParallelSearch, AnotherThreadOpensTheNextFileWhileTheFirstIsStillOpening) {
  const CaseFolding folding = CaseFolding::AsciiLetters();
  const auto configurations = test::SearchConfigurations().ThreadsFrom(2, kMaxSearchThreads);
  configurations.ForEach([&](const SearchConfiguration& config) {
    MemoryTree tree;
    MemoryTree::Node& sub = MemoryTree::AddFolder(tree.Root(), "sub");
    for (int i = 0; i < 4; ++i) {
      MemoryTree::AddFile(tree.Root(), "f" + std::to_string(i) + ".txt", "a hit\n");
      MemoryTree::AddFile(sub, "g" + std::to_string(i) + ".txt", "hit " + std::to_string(i));
    }
    const std::string first = MemoryTree::RootPath() + "f0.txt";
    const std::string second = MemoryTree::RootPath() + "f1.txt";

    std::mutex mutex;
    std::condition_variable opened;
    std::set<std::string> openedPaths;
    std::set<std::thread::id> openingThreads;
    bool secondCameInTime = false;
    tree.onOpen = [&](const std::string& path) {
      std::unique_lock<std::mutex> lock(mutex);
      openedPaths.insert(path);
      openingThreads.insert(std::this_thread::get_id());
      opened.notify_all();
      if (path == first) {
        secondCameInTime =
            opened.wait_for(lock, kPatience, [&] { return openedPaths.count(second) != 0; });
      }
    };

    test::RecordingSink sink;
    FolderSearch search(tree,
                        FolderSearchInputs{MemoryTree::RootPath(), "*.txt", "hit", true, true},
                        folding, config.threads, config.limits);
    EXPECT_EQ(search.Run(sink), SearchEnd::Finished);
    EXPECT_TRUE(secondCameInTime) << "nothing was opened ahead of " << first;
    EXPECT_GE(openingThreads.size(), 2u);
    ASSERT_EQ(sink.rows.size(), 8u);
    EXPECT_EQ(sink.rows[0].Path, first);
    EXPECT_EQ(sink.rows[1].Path, second);
    EXPECT_EQ(sink.rows[7].Path, MemoryTree::RootPath() + "sub\\g3.txt");
    EXPECT_EQ(test::LeftOpen(tree), "");
  });
}

// The threads of this process now, where the system tells (Linux); 0
// elsewhere. (Under Wine the same path reaches a file that says nothing of
// the Windows program.)
int ThreadsOfThisProcess() {
#if defined(__linux__)
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
#endif
  return 0;
}

// This test's own way of starting threads: the threads other tests left
// waiting for a later search (KeptThreads) are not among them.
std::thread StartForTheSmallSearch(std::function<void()> body) {
  return std::thread(std::move(body));
}

// Threads are started as files wait for them: a search of three files
// starts the walker and at most a worker for each, whatever number of
// threads and files in flight it may use.
TEST(ParallelSearch, ASmallSearchStartsOnlyTheThreadsItHasWorkFor) {
  const int before = ThreadsOfThisProcess();
  if (before == 0) GTEST_SKIP() << "this system does not tell the threads of a process";
  MemoryTree tree;
  for (int i = 0; i < 3; ++i) {
    MemoryTree::AddFile(tree.Root(), "f" + std::to_string(i) + ".txt", "hit\n");
  }
  std::mutex mutex;
  int most = 0;
  tree.onOpen = [&](const std::string&) {
    std::lock_guard<std::mutex> lock(mutex);
    most = std::max(most, ThreadsOfThisProcess());
  };
  test::RecordingSink sink;
  SearchLimits limits;
  limits.StartThread = StartForTheSmallSearch;
  FolderSearch search(tree, FolderSearchInputs{MemoryTree::RootPath(), "*.txt", "hit", true, true},
                      CaseFolding::AsciiLetters(), kMaxSearchThreads, limits);
  EXPECT_EQ(search.Run(sink), SearchEnd::Finished);
  EXPECT_EQ(sink.rows.size(), 3u);
  EXPECT_GT(most, before);
  EXPECT_LE(most, before + 1 + 3);
}

}  // namespace
}  // namespace korvane
