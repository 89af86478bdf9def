// The search on a file system where every call waits, as on a network folder
// or a cold disk, or where calls are answered one at a time: the rows stay
// exactly the single-threaded ones, and where calls run in parallel more
// files are opened and read at once than there are scanning threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

#include "engine/folders/DelayingFileSystem.h"
#include "engine/folders/ForwardingFileSystem.h"
#include "engine/search/FolderSearch.h"
#include "platform/Platform.h"
#include "support/CountingFileSystem.h"
#include "support/RecordingSink.h"
#include "support/SearchChecks.h"
#include "support/SearchConfigurations.h"
#include "support/SerialisingFileSystem.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::CountingFileSystem;
using test::RecordingSink;
using test::Row;
using test::SearchConfiguration;
using test::SerialisingFileSystem;

// Longer than any call answered from memory.
constexpr auto kDelay = std::chrono::microseconds(300);

// Small files over a few levels, some with CR LF and lone CRs, some empty,
// and a folder of files with thousands of hits each: with little room ahead
// of the delivery, workers wait for it in the middle of a scan.
void WriteSlowTree(const test::TempFolder& root) {
  for (int d = 0; d < 5; ++d) {
    for (int f = 0; f < 12; ++f) {
      std::string text;
      for (int line = 0; line < (d + f) % 9; ++line) {
        const int kind = (line * 7 + f) % 4;
        text += kind == 0       ? "a hit\r\n"
                : kind == 1     ? "A HIT\n"
                : line % 5 == 0 ? "x\ry\n"
                                : "plain\n";
      }
      root.WriteFile("d" + std::to_string(d) + "/s" + std::to_string(f % 3) + "/f" +
                         std::to_string(f) + ".txt",
                     text);
    }
  }
  std::string many;
  for (int line = 0; line < 3000; ++line) many += "hit " + std::to_string(line) + "\n";
  for (int f = 0; f < 4; ++f) root.WriteFile("many/m" + std::to_string(f) + ".txt", many);
}

std::vector<Row> Search(FileSystem& files, const std::string& folder, bool caseSensitive,
                        unsigned threads, SearchLimits limits) {
  RecordingSink sink;
  FolderSearch search(files, FolderSearchInputs{folder, "*.*", "hit", caseSensitive, true},
                      AnsiCaseFolding(), threads, limits);
  EXPECT_EQ(search.Run(sink), SearchEnd::Finished);
  return sink.rows;
}

// The rows of a plain walk and scan of the tree, not the engine's.
std::vector<Row> Reference(FileSystem& files, const std::string& folder, bool caseSensitive) {
  return test::ReferenceRowsOf(files,
                               FolderSearchInputs{folder, "*.*", "hit", caseSensitive, true});
}

TEST(SlowFileSystem, EveryThreadCountAndFilesInFlightGiveThePlainWalksRows) {
  test::TempFolder root;
  WriteSlowTree(root);
  const auto real = CreateFileSystem();
  for (const bool caseSensitive : {true, false}) {
    const std::vector<Row> reference = Reference(*real, root.Path(), caseSensitive);
    // The files of many hits, and hits in the small files (more of them
    // when letter case is ignored).
    ASSERT_GT(reference.size(), caseSensitive ? 12020u : 12050u);
    const auto configurations = test::SearchConfigurations().FilesInFlight({1, 8, 64});
    configurations.ForEach([&](const SearchConfiguration& config) {
      CountingFileSystem counted(*real);
      DelayingFileSystem slow(counted, kDelay);
      EXPECT_EQ(Search(slow, root.Path(), caseSensitive, config.threads, config.limits), reference)
          << "case " << caseSensitive;
      EXPECT_EQ(test::LeftOpen(counted), "");
    });
  }
}

// A file server that answers one call at a time: whatever number of files
// the search keeps in flight, the rows are the plain walk's.
TEST(SlowFileSystem, AServerThatSerialisesGivesThePlainWalksRows) {
  test::TempFolder root;
  WriteSlowTree(root);
  const auto real = CreateFileSystem();
  const std::vector<Row> reference = Reference(*real, root.Path(), false);
  test::SearchConfigurations().ThreadsFrom(1, 4).FilesInFlight({1, 64}).ForEach(
      [&](const SearchConfiguration& config) {
        CountingFileSystem counted(*real);
        SerialisingFileSystem serial(counted, std::chrono::microseconds(20));
        EXPECT_EQ(Search(serial, root.Path(), false, config.threads, config.limits), reference);
        EXPECT_EQ(test::LeftOpen(counted), "");
      });
}

// With a fixed number in flight above the scanning threads, while every
// call takes a millisecond: more calls are in flight than the scanning
// threads and the walker make, and never more than the files and the walker
// (the folder has no subfolder to list ahead).
TEST(SlowFileSystem, FilesInFlightOutnumberTheScanningThreads) {
  test::TempFolder root;
  for (int f = 0; f < 80; ++f) root.WriteFile("f" + std::to_string(f) + ".txt", "hit\n");
  const auto real = CreateFileSystem();
  struct Case {
    unsigned threads, inFlight;
    int least, most;  // calls waiting at the same time
  };
  for (const Case c : {Case{2, 6, 4, 8}, Case{2, 1, 1, 2}, Case{1, 8, 1, 1}}) {
    test::SearchConfigurations()
        .Threads({c.threads})
        .DefaultLimitsOnly()
        .FixedFilesInFlight({c.inFlight})
        .ForEach([&](const SearchConfiguration& config) {
          DelayingFileSystem slow(*real, std::chrono::milliseconds(1));
          EXPECT_EQ(Search(slow, root.Path(), true, config.threads, config.limits).size(), 80u);
          EXPECT_GE(slow.MostCallsAtOnce(), c.least);
          EXPECT_LE(slow.MostCallsAtOnce(), c.most);
        });
  }
}

// By default the search finds out that more files in flight pay off where
// every call waits and calls run in parallel: it starts with as many as it
// has scanning threads and ends with many more.
TEST(SlowFileSystem, TheDefaultClimbsWhereCallsRunInParallel) {
  test::TempFolder root;
  for (int f = 0; f < 1200; ++f) {
    root.WriteFile("d" + std::to_string(f / 100) + "/f" + std::to_string(f) + ".txt", "hit\n");
  }
  const auto real = CreateFileSystem();
  // Enough files for the climb to confirm each step twice over, and calls
  // that wait long beside the work of a file (under Wine on a busy machine a
  // file call takes a millisecond of its own), so that the gain of every
  // step up stands clear of the noise.
  test::SearchConfigurations().Threads({2}).DefaultLimitsOnly().ForEach(
      [&](const SearchConfiguration& config) {
        DelayingFileSystem slow(*real, std::chrono::milliseconds(3));
        EXPECT_EQ(Search(slow, root.Path(), true, config.threads, config.limits).size(), 1200u);
        // Without the climb, two scanning threads and the walker would make
        // three calls at once at most.
        EXPECT_GE(slow.MostCallsAtOnce(), 8);
        // The files, the walker and the threads that list folders ahead of
        // it (as many as scan).
        EXPECT_LE(slow.MostCallsAtOnce(),
                  static_cast<int>(kMostFilesInFlight + 1 + ListingThreads(2, config.limits)));
      });
}

// Counts the full listings ("*.*") of every folder, and the most listings
// asked for at the same time.
class ListingCounter final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pattern.ends_with("\\*.*")) ++listings_[pattern];
      mostAtOnce_ = std::max(mostAtOnce_, ++atOnce_);
    }
    struct Done {
      ~Done() {
        std::lock_guard<std::mutex> lock(counter.mutex_);
        --counter.atOnce_;
      }
      ListingCounter& counter;
    } done{*this};
    return Inner().Enumerate(pattern);
  }
  std::map<std::string, int> Listings() {
    std::lock_guard<std::mutex> lock(mutex_);
    return listings_;
  }
  int MostAtOnce() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mostAtOnce_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> listings_;
  int atOnce_ = 0;
  int mostAtOnce_ = 0;
};

// Folders are listed ahead of the walk, which takes those listings in place
// of its own: every folder is listed once, with many files in flight or few
// (every call waits 3 ms), and where the walk waits for listings, several
// are made at once. The rows are the plain walk's.
TEST(SlowFileSystem, FoldersAreListedAheadAndOnceEach) {
  test::TempFolder root;
  for (int f = 0; f < 1200; ++f) {
    root.WriteFile("d" + std::to_string(f / 100) + "/e" + std::to_string(f / 25 % 4) + "/f" +
                       std::to_string(f) + ".txt",
                   "hit\n");
  }
  const auto real = CreateFileSystem();
  const FolderSearchInputs inputs{root.Path(), "*.txt", "hit", true, true};
  const std::vector<Row> reference = test::ReferenceRowsOf(*real, inputs);
  ASSERT_EQ(reference.size(), 1200u);
  for (const bool fixed : {false, true}) {
    SearchLimits limits;
    limits.FixedFilesInFlight = fixed;
    if (fixed) limits.FilesInFlight = 2;
    DelayingFileSystem slow(*real, std::chrono::milliseconds(3));
    ListingCounter counted(slow);
    RecordingSink sink;
    FolderSearch search(counted, inputs, AnsiCaseFolding(), 2, limits);
    EXPECT_EQ(search.Run(sink), SearchEnd::Finished);
    EXPECT_EQ(sink.rows, reference) << "fixed " << fixed;
    const std::map<std::string, int> listings = counted.Listings();
    EXPECT_EQ(listings.size(), 61u) << "fixed " << fixed;  // the start, 12 and 48 below
    int most = 0;
    for (const auto& [pattern, times] : listings) most = std::max(most, times);
    EXPECT_EQ(most, 1) << "fixed " << fixed;
    EXPECT_GE(counted.MostAtOnce(), 2) << "fixed " << fixed;
  }
}

TEST(SlowFileSystem, AStopWithFilesInFlightClosesEverythingAndKeepsTheOrder) {
  test::TempFolder root;
  WriteSlowTree(root);
  const auto real = CreateFileSystem();
  const std::vector<Row> all = Reference(*real, root.Path(), false);
  test::SearchConfigurations().Threads({2}).TightOnly().FilesInFlight({16}).ForEach(
      [&](const SearchConfiguration& config) {
        for (const size_t at : {size_t{0}, size_t{5}, all.size() / 2}) {
          CountingFileSystem counted(*real);
          DelayingFileSystem slow(counted, kDelay);
          FolderSearch search(slow, FolderSearchInputs{root.Path(), "*.*", "hit", false, true},
                              AnsiCaseFolding(), config.threads, config.limits);
          StopRequest stop;
          test::InterruptingSink sink(at, &stop);
          EXPECT_EQ(search.Run(sink, stop), SearchEnd::Stopped) << "stopped at " << at;
          EXPECT_EQ(test::NotTheFirstRowsOf(sink.rows, all), "") << "stopped at " << at;
          EXPECT_EQ(test::LeftOpen(counted), "") << "stopped at " << at;
        }
      });
}

}  // namespace
}  // namespace korvane
