// The search entry point on real trees: the rows of every thread count are
// those of a plain walk and scan, byte for byte and in order, whatever the
// files hold and however small the room ahead of the delivery; stops and
// errors end the search with every file and enumeration closed.
#include "engine/search/FolderSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/folders/ForwardingFileSystem.h"
#include "engine/scan/LineScanner.h"
#include "platform/Platform.h"
#include "support/CountingFileSystem.h"
#include "support/MemoryTree.h"
#include "support/RecordingSink.h"
#include "support/ReferenceSearch.h"
#include "support/SearchChecks.h"
#include "support/SearchConfigurations.h"
#include "support/SearchRun.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::CountingFileSystem;
using test::InterruptingSink;
using test::RecordingSink;
using test::Row;
using test::SearchConfiguration;
using test::SearchConfigurations;

std::string SystemPath(std::string path) {
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

std::vector<Row> Search(FileSystem& files, const std::string& folder, const std::string& text,
                        bool caseSensitive, const SearchConfiguration& config) {
  RecordingSink sink;
  FolderSearch search(files, FolderSearchInputs{folder, "*.*", text, caseSensitive, true},
                      AnsiCaseFolding(), config.threads, config.limits);
  EXPECT_EQ(search.Run(sink), SearchEnd::Finished);
  return sink.rows;
}

// The rows of a plain walk and scan of the tree, not the engine's.
std::vector<Row> Reference(FileSystem& files, const std::string& folder, const std::string& text,
                           bool caseSensitive) {
  return test::ReferenceRowsOf(files, FolderSearchInputs{folder, "*.*", text, caseSensitive, true});
}

// Many small files over a few levels, two large ones, one whose every line
// is a hit, empty files, CR LF and long lines, a Ctrl-Z and NUL bytes.
void WriteMixedTree(const test::TempFolder& root) {
  for (int d = 0; d < 6; ++d) {
    for (int f = 0; f < 40; ++f) {
      const std::string name = "d" + std::to_string(d) + "/s" + std::to_string(d % 2) + "/f" +
                               std::to_string(f) + ".txt";
      std::string text;
      for (int line = 0; line < f % 7; ++line) {
        text += (line + f) % 3 == 0 ? "a Hit here\r\n" : "nothing\n";
      }
      root.WriteFile(name, text);
    }
    root.WriteFile("d" + std::to_string(d) + "/empty.txt", "");
  }
  std::string large;
  for (int line = 0; line < 40000; ++line) {
    large += line % 997 == 0 ? "x hit " + std::to_string(line) + "\n" : "filler line of text\n";
  }
  root.WriteFile("large1.txt", large);
  root.WriteFile("d3/large2.txt", large + std::string(5000, 'h') + "hit\n");
  std::string everyLine;
  for (int line = 0; line < 30000; ++line) everyLine += "HIT " + std::to_string(line) + "\n";
  root.WriteFile("d1/every.txt", everyLine);
  const char odd[] = "hit\0hidden hit\nhit before\x1a hit after\n";
  root.WriteFile("d2/odd.txt", std::string(odd, sizeof odd - 1));
}

// The search's notification, as a window's event: rung from the search's
// threads, waited for by the one that delivers.
class Notification {
 public:
  void Ring() {
    std::lock_guard<std::mutex> lock(mutex_);
    rung_ = true;
    changed_.notify_all();
  }
  // False when no ring comes for far longer than any step takes: lost.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool rung = changed_.wait_for(lock, std::chrono::seconds(20), [&] { return rung_; });
    rung_ = false;
    return rung;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool rung_ = false;
};

// Delivers as the window does: what is ready, `budget` rows at a time, and
// waits for the notification only when nothing is. `afterEach` runs after
// every delivery.
SearchEnd DeliverPiecewise(
    FolderSearch& search, const StopRequest& stop, size_t budget, HitSink& sink,
    const std::function<void()>& afterEach = [] {}) {
  Notification ready;
  const std::unique_ptr<StartedSearch> started = search.Start([&] { ready.Ring(); }, &stop);
  for (;;) {
    const StartedSearch::Delivery left = started->DeliverReady(sink, budget);
    afterEach();
    if (left == StartedSearch::Delivery::Ended) break;
    if (left == StartedSearch::Delivery::Waiting && !ready.Wait()) {
      ADD_FAILURE() << "the search had more to deliver and did not tell";
      break;
    }
  }
  started->End();
  return started->HowItEnded();
}

TEST(FolderSearch, DefaultThreadsAreTheUsableProcessorsWithinTheBounds) {
  const struct {
    unsigned processors, threads;
  } cases[] = {{0, 1},
               {1, 1},
               {2, 2},
               {15, 15},
               {24, 24},
               {kMaxSearchThreads, kMaxSearchThreads},
               {kMaxSearchThreads + 1, kMaxSearchThreads},
               {1000, kMaxSearchThreads}};
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultSearchThreads(c.processors), c.threads) << c.processors << " processors";
  }
}

TEST(FolderSearch, EveryConfigurationGivesThePlainWalksRows) {
  test::TempFolder root;
  WriteMixedTree(root);
  const auto files = CreateFileSystem();
  for (const bool caseSensitive : {true, false}) {
    const std::vector<Row> reference = Reference(*files, root.Path(), "hit", caseSensitive);
    if (caseSensitive) {
      // The engine's walk and scan without the search's threads.
      EXPECT_EQ(reference, test::SearchRun(*files, "hit").Walk(root.Path()));
    }
    ASSERT_GT(reference.size(), caseSensitive ? 50u : 30000u);
    SearchConfigurations().ForEach([&](const SearchConfiguration& config) {
      EXPECT_EQ(Search(*files, root.Path(), "hit", caseSensitive, config), reference)
          << "case " << caseSensitive;
    });
  }
  // Every piece a row: the most hits a tree can give.
  const std::vector<Row> all = Reference(*files, root.Path(), "", true);
  SearchConfigurations().ForEach([&](const SearchConfiguration& config) {
    EXPECT_EQ(Search(*files, root.Path(), "", true, config), all);
  });
}

// Delivered piecewise, at any budget down to a row at a time, the rows are
// those of the one-call delivery, and every wait for the notification ends.
TEST(FolderSearch, PiecewiseDeliveryGivesTheRowsOfOneCallAtEveryBudget) {
  test::TempFolder root;
  WriteMixedTree(root);
  const auto files = CreateFileSystem();
  const std::vector<Row> reference = Reference(*files, root.Path(), "hit", false);
  SearchConfigurations().ForEach([&](const SearchConfiguration& config) {
    for (const size_t budget : {size_t{1}, size_t{7}, size_t{1000}, SIZE_MAX}) {
      FolderSearch search(*files, FolderSearchInputs{root.Path(), "*.*", "hit", false, true},
                          AnsiCaseFolding(), config.threads, config.limits);
      RecordingSink sink;
      size_t deliveries = 0;
      EXPECT_EQ(DeliverPiecewise(search, StopRequest{}, budget, sink, [&] { ++deliveries; }),
                SearchEnd::Finished);
      EXPECT_EQ(sink.rows, reference) << "budget " << budget;
      // A budget below the rows takes several calls.
      if (budget == 1) EXPECT_GT(deliveries, 10u);
    }
  });
}

// With one thread, the files are still scanned off the thread that delivers:
// hits are announced before any delivery is asked for.
TEST(FolderSearch, AStartedSearchOfOneThreadScansOnAThreadOfItsOwn) {
  test::TempFolder root;
  for (int f = 0; f < 3; ++f) root.WriteFile("f" + std::to_string(f) + ".txt", "hit\n");
  const auto real = CreateFileSystem();
  CountingFileSystem files(*real);
  FolderSearch search(files, FolderSearchInputs{root.Path(), "*.*", "hit", false, true},
                      AnsiCaseFolding(), 1);
  Notification ready;
  const std::unique_ptr<StartedSearch> started = search.Start([&] { ready.Ring(); });
  // The hits of the first file arrive without a call to deliver them.
  ASSERT_TRUE(ready.Wait());
  RecordingSink sink;
  for (;;) {
    const StartedSearch::Delivery left = started->DeliverReady(sink, 1);
    if (left == StartedSearch::Delivery::Ended) break;
    if (left == StartedSearch::Delivery::Waiting) ASSERT_TRUE(ready.Wait());
  }
  started->End();
  EXPECT_EQ(sink.rows.size(), 3u);
  EXPECT_EQ(test::LeftOpen(files), "");
}

// A search whose threads cannot be started says so as std::thread does, and
// leaves nothing running or open.
TEST(FolderSearch, AStartWithoutThreadsThrowsTheSystemsError) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\n");
  const auto real = CreateFileSystem();
  CountingFileSystem files(*real);
  SearchLimits limits;
  limits.StartThread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  for (const unsigned threads : {1u, 4u}) {
    FolderSearch search(files, FolderSearchInputs{root.Path(), "*.*", "hit", false, true},
                        AnsiCaseFolding(), threads, limits);
    EXPECT_THROW(search.Start(), std::system_error) << threads;
    EXPECT_EQ(test::LeftOpen(files), "");
  }
}

// A started search holds what it searches for: the search that started it
// may go at once (its inputs and prepared text with it), and the rows are
// still all there, and its stop is its own.
TEST(FolderSearch, AStartedSearchOutlivesTheSearchThatStartedIt) {
  test::TempFolder root;
  for (int f = 0; f < 40; ++f) {
    root.WriteFile("d" + std::to_string(f % 4) + "/f" + std::to_string(f) + ".txt",
                   "x\nHIT " + std::to_string(f) + "\n");
  }
  const auto files = CreateFileSystem();
  const FolderSearchInputs inputs{root.Path(), "*.txt", "hit", false, true};
  const std::vector<test::Row> reference = test::ReferenceRowsOf(*files, inputs);
  ASSERT_EQ(reference.size(), 40u);
  for (const unsigned threads : {1u, 4u}) {
    std::unique_ptr<StartedSearch> started;
    {
      FolderSearch search(*files, FolderSearchInputs(inputs), AnsiCaseFolding(), threads);
      started = search.Start();
    }
    RecordingSink sink;
    EXPECT_EQ(started->Deliver(sink), SearchEnd::Finished);
    EXPECT_EQ(sink.rows, reference) << threads << " threads";
  }
  // Stopped before its delivery: it ends as stopped, with at most the rows
  // found before.
  std::unique_ptr<StartedSearch> stopped =
      FolderSearch(*files, FolderSearchInputs(inputs), AnsiCaseFolding(), 4).Start();
  stopped->RequestStop();
  RecordingSink sink;
  EXPECT_EQ(stopped->Deliver(sink), SearchEnd::Stopped);
  EXPECT_LE(sink.rows.size(), reference.size());
}

TEST(FolderSearch, LockedAndVanishingFilesAreSkippedAlike) {
  test::TempFolder root;
  for (int i = 0; i < 30; ++i) root.WriteFile("f" + std::to_string(i) + ".txt", "hit\n");
  const std::string locked = root.WriteFile("sub/locked.txt", "hit\n");
  const std::string gone = root.WriteFile("sub/gone.txt", "hit\n");
  root.WriteFile("sub/kept.txt", "hit\n");
  const auto real = CreateFileSystem();
  SearchConfigurations().ForEach([&](const SearchConfiguration& config) {
    // Removed between the enumeration and the scan: the walker runs ahead, so
    // the file is gone before any worker opens it.
    const std::string gonePath = SystemPath(gone);
    root.WriteFile("sub/gone.txt", "hit\n");
    CountingFileSystem files(*real);
    files.locked = {locked};
    files.onDelivered["gone.txt"] = [&] { std::filesystem::remove(gonePath); };
    const std::vector<Row> rows = Search(files, root.Path(), "hit", true, config);
    EXPECT_EQ(rows.size(), 31u);
    for (const Row& row : rows) {
      EXPECT_NE(row.Path, locked);
      EXPECT_NE(row.Path, gone);
    }
    EXPECT_EQ(test::LeftOpen(files), "");
  });
}

// A stop and a sink that fails, whether the hits go in one call or a piece at
// a time as the window takes them: the rows before them are the start of the
// full rows, and nothing is left open.
TEST(FolderSearch, StopAndSinkErrorCloseEverythingAndKeepTheOrder) {
  test::TempFolder root;
  WriteMixedTree(root);
  const auto real = CreateFileSystem();
  const std::vector<Row> all = Reference(*real, root.Path(), "hit", false);
  using Delivery = std::function<SearchEnd(FolderSearch&, const StopRequest&, HitSink&)>;
  const std::pair<const char*, Delivery> deliveries[] = {
      {"one call", [](FolderSearch& search, const StopRequest& stop,
                      HitSink& sink) { return search.Run(sink, stop); }},
      {"piecewise", [](FolderSearch& search, const StopRequest& stop,
                       HitSink& sink) { return DeliverPiecewise(search, stop, 3, sink); }},
  };
  SearchConfigurations().ForEach([&](const SearchConfiguration& config) {
    for (const auto& [name, deliver] : deliveries) {
      SCOPED_TRACE(name);
      for (const size_t at : {size_t{0}, size_t{10}, all.size() / 2}) {
        CountingFileSystem files(*real);
        FolderSearch search(files, FolderSearchInputs{root.Path(), "*.*", "hit", false, true},
                            AnsiCaseFolding(), config.threads, config.limits);
        StopRequest stop;
        InterruptingSink stopping(at, &stop);
        EXPECT_EQ(deliver(search, stop, stopping), SearchEnd::Stopped);
        EXPECT_EQ(test::NotTheFirstRowsOf(stopping.rows, all), "");
        EXPECT_EQ(test::LeftOpen(files), "");

        InterruptingSink failing(at, nullptr);
        EXPECT_THROW(deliver(search, StopRequest{}, failing), std::runtime_error);
        EXPECT_EQ(failing.rows, std::vector<Row>(all.begin(), all.begin() + at));
        EXPECT_EQ(test::LeftOpen(files), "");
      }
    }
  });
}

// A tree of links in memory: links to the root, to the folder itself, to a
// folder above, to a sibling and a chain of links that leads back up. Every
// folder on the way down is passed over when a link leads to it again; every
// other is walked as a folder of its own, at every configuration alike.
TEST(FolderSearch, LinksBackUpArePassedOverAtEveryConfiguration) {
  using test::MemoryTree;
  MemoryTree tree;
  const std::string r = MemoryTree::RootPath();
  MemoryTree::AddFile(tree.Root(), "top.txt", "hit\n");
  MemoryTree::Node& a = MemoryTree::AddFolder(tree.Root(), "a");
  MemoryTree::AddFile(a, "f.txt", "a hit\n");
  MemoryTree::AddLink(a, "up", r);
  MemoryTree::AddLink(a, "x", r + "a");
  MemoryTree::Node& deep = MemoryTree::AddFolder(a, "deep");
  MemoryTree::AddFile(deep, "d.txt", "hit deep\n");
  MemoryTree::AddLink(deep, "back", r + "a\\");
  MemoryTree::Node& b = MemoryTree::AddFolder(tree.Root(), "b");
  MemoryTree::AddFile(b, "g.txt", "hit b\n");
  MemoryTree::AddLink(b, "toA", r + "a");
  MemoryTree::AddLink(b, "hop", r + "c1");
  MemoryTree::AddLink(tree.Root(), "c1", r + "c2");
  MemoryTree::AddLink(tree.Root(), "c2", r + "b");

  struct Case {
    std::string start;
    std::vector<std::string> walked;  // the files with rows, below the root
  };
  const Case cases[] = {
      {r,
       {"top.txt", "a\\f.txt", "a\\deep\\d.txt", "b\\g.txt", "b\\toA\\f.txt", "b\\toA\\deep\\d.txt",
        "c1\\g.txt", "c1\\toA\\f.txt", "c1\\toA\\deep\\d.txt", "c2\\g.txt", "c2\\toA\\f.txt",
        "c2\\toA\\deep\\d.txt"}},
      // From below the root, a link up leaves the start's tree: the start,
      // reached again through plain folders from there, is passed over too.
      {r + "a\\",
       {"a\\f.txt", "a\\up\\top.txt", "a\\up\\b\\g.txt", "a\\up\\c1\\g.txt", "a\\up\\c2\\g.txt",
        "a\\deep\\d.txt"}},
  };
  for (const Case& c : cases) {
    const FolderSearchInputs inputs{c.start, "*.*", "hit", true, true};
    const std::vector<Row> reference = test::ReferenceRowsOf(tree, inputs);
    std::vector<std::string> paths;
    for (const Row& row : reference) paths.push_back(row.Path.substr(r.size()));
    EXPECT_EQ(paths, c.walked);
    SearchConfigurations().ForEach([&](const SearchConfiguration& config) {
      RecordingSink sink;
      FolderSearch search(tree, inputs, AnsiCaseFolding(), config.threads, config.limits);
      EXPECT_EQ(search.Run(sink), SearchEnd::Finished);
      EXPECT_EQ(sink.rows, reference) << c.start;
      EXPECT_EQ(test::LeftOpen(tree), "");
    });
  }
}

// A stop ends a search early, whether the caller asks for it (before the run
// or while a file is being opened, from that thread) or the sink does (at a
// hit, on the calling thread): once it is asked, no file is opened but those
// already in flight, of which there are never more than max(threads, files
// in flight). The run says it stopped, and its rows are a first part of all.
TEST(FolderSearch, AStopEndsTheSearchWithinTheFilesInFlight) {
  test::MemoryTree tree;
  for (int folder = 0; folder < 10; ++folder) {
    auto& sub = test::MemoryTree::AddFolder(tree.Root(), "d" + std::to_string(folder));
    for (int file = 0; file < 100; ++file) {
      test::MemoryTree::AddFile(sub, "f" + std::to_string(file) + ".txt",
                                "hit " + std::to_string(folder * 100 + file) + "\n");
    }
  }
  const FolderSearchInputs inputs{test::MemoryTree::RootPath(), "*.*", "hit", true, true};
  const std::vector<Row> all = test::ReferenceRowsOf(tree, inputs);
  ASSERT_EQ(all.size(), 1000u);

  constexpr int kNever = -1;
  struct Case {
    const char* who;
    int atOpen;  // the number of the open that asks for it (0: before the run)
    int atHit;   // the number of the hit (from 0) at which the sink asks for it
  };
  const Case cases[] = {{"the caller, before the run", 0, kNever},
                        {"the caller, at the 5th open", 5, kNever},
                        {"the caller, at the 200th open", 200, kNever},
                        {"the sink, at the first hit", kNever, 0},
                        {"the sink, at hit 300", kNever, 300}};
  struct StoppingSink final : HitSink {
    void Add(const SearchHit& hit) override {
      if (static_cast<int>(rows.size()) == at) stop();
      rows.push_back(Row{std::string(hit.Path), hit.LineNumber, std::string(hit.LineText)});
    }
    int at = kNever;
    std::function<void()> stop;
    std::vector<Row> rows;
  };
  SearchConfigurations()
      .ThreadsFrom(1, kMaxSearchThreads)
      .FilesInFlight({1, 16})
      .ForEach([&](const SearchConfiguration& config) {
        const int bound = static_cast<int>(std::max(config.threads, config.limits.FilesInFlight));
        for (const Case& c : cases) {
          CountingFileSystem files(tree);
          StopRequest stop;
          std::atomic<int> opensAtStop{kNever};
          // The opens counted once the stop is seen: those begun after it
          // are the ones in flight when it came, and any the search should
          // not have begun. (Counted before the request, a thread held up
          // between the two would let every other thread open files meanwhile.)
          const auto requestStop = [&] {
            stop.Request();
            opensAtStop = files.opensBegun.load();
          };
          if (c.atOpen == 0) requestStop();
          files.onOpen = [&](int begun) {
            if (begun == c.atOpen) requestStop();
          };
          StoppingSink sink;
          sink.at = c.atHit;
          sink.stop = requestStop;
          FolderSearch search(files, inputs, AnsiCaseFolding(), config.threads, config.limits);
          EXPECT_EQ(search.Run(sink, stop), SearchEnd::Stopped) << c.who;
          ASSERT_NE(opensAtStop, kNever) << c.who;
          EXPECT_LE(files.opensBegun - opensAtStop, bound)
              << c.who << ": " << opensAtStop << " opens before the stop, " << files.opensBegun
              << " in all";
          EXPECT_EQ(test::NotTheFirstRowsOf(sink.rows, all), "") << c.who;
          EXPECT_EQ(test::LeftOpen(files), "");
        }
      });
}

// An error raised while a file is opened or a folder is listed reaches the
// caller after exactly the rows that come before it in walk order.
TEST(FolderSearch, ErrorsOfTheScanAndTheWalkArriveInWalkOrder) {
  test::TempFolder root;
  WriteMixedTree(root);
  const auto real = CreateFileSystem();
  struct Case {
    std::string failingFile, failingFolder;
  };
  const Case cases[] = {{root.PathOf("d1/every.txt"), ""},
                        {root.PathOf("d4/s0/f3.txt"), ""},
                        {"", root.PathOf("d2/s0/*.*")},
                        {"", root.PathOf("d5/*.*")}};
  const FolderSearchInputs inputs{root.Path(), "*.*", "hit", false, true};
  for (const Case& c : cases) {
    auto failingFiles = [&] {
      auto files = std::make_unique<CountingFileSystem>(*real);
      if (!c.failingFile.empty()) files->failing = {c.failingFile};
      if (!c.failingFolder.empty()) files->failingFolders = {c.failingFolder};
      return files;
    };
    const test::ReferenceRows reference =
        test::ReferenceSearch(*failingFiles(), inputs, test::AnsiReference()).Run();
    EXPECT_TRUE(reference.Error) << c.failingFile << c.failingFolder;
    EXPECT_FALSE(reference.All().empty());
    SearchConfigurations().ForEach([&](const SearchConfiguration& config) {
      const auto files = failingFiles();
      FolderSearch search(*files, inputs, AnsiCaseFolding(), config.threads, config.limits);
      RecordingSink sink;
      EXPECT_THROW(search.Run(sink), std::runtime_error) << c.failingFile << c.failingFolder;
      EXPECT_EQ(sink.rows, reference.All()) << c.failingFile << c.failingFolder;
      EXPECT_EQ(test::LeftOpen(*files), "");
      RecordingSink piecewise;
      EXPECT_THROW(DeliverPiecewise(search, StopRequest{}, 2, piecewise), std::runtime_error);
      EXPECT_EQ(piecewise.rows, reference.All()) << c.failingFile << c.failingFolder;
      EXPECT_EQ(test::LeftOpen(*files), "");
    });
  }
}

// A file with more hits than the room ahead: its first hits are delivered
// while it is still open, and no more files are opened than the room allows.
TEST(FolderSearch, AFileOfManyHitsStreamsAndTheWorkAheadIsBounded) {
  test::TempFolder root;
  std::string lines;
  for (int line = 0; line < 20000; ++line) lines += "hit\n";
  root.WriteFile("a-many.txt", lines);
  for (int i = 0; i < 50; ++i) root.WriteFile("b" + std::to_string(i) + ".txt", "hit\n");
  const auto real = CreateFileSystem();
  // Streaming is seen only where the room ahead is smaller than the file's hits.
  const auto configurations = SearchConfigurations().Threads({2, 8}).TightOnly();
  configurations.ForEach([&](const SearchConfiguration& config) {
    CountingFileSystem files(*real);
    FolderSearch search(files, FolderSearchInputs{root.Path(), "a-*", "hit", true, false},
                        AnsiCaseFolding(), config.threads, config.limits);
    struct FirstHitSink final : HitSink {
      explicit FirstHitSink(CountingFileSystem& files) : files(files) {}
      void Add(const SearchHit&) override {
        if (count++ == 0) openAtFirstHit = files.openFiles;
      }
      CountingFileSystem& files;
      int count = 0;
      int openAtFirstHit = -1;
    } first(files);
    search.Run(first);
    EXPECT_EQ(first.count, 20000);
    EXPECT_EQ(first.openAtFirstHit, 1);

    // The delivery stalls at the first hit; the workers may not get further
    // than the few files the limits allow.
    CountingFileSystem all(*real);
    FolderSearch wide(all, FolderSearchInputs{root.Path(), "b*", "hit", true, false},
                      AnsiCaseFolding(), config.threads, config.limits);
    struct StallingSink final : HitSink {
      explicit StallingSink(CountingFileSystem& files) : files(files) {}
      void Add(const SearchHit&) override {
        if (count++ == 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          openedWhileStalled = files.filesOpened;
        }
      }
      CountingFileSystem& files;
      int count = 0;
      int openedWhileStalled = 0;
    } stalling(all);
    wide.Run(stalling);
    EXPECT_EQ(stalling.count, 50);
    EXPECT_LE(stalling.openedWhileStalled, static_cast<int>(config.limits.FilesAhead));
  });
}

// A file whose second block can be read only once its first hit has been
// delivered: the hit must not wait for the end of the file.
TEST(FolderSearch, AHitNearTheStartOfALongFileIsNotHeldBack) {
  test::TempFolder root;
  root.WriteFile("long.txt", "hit\n" + std::string(LineScanner::kDefaultBlockSize * 3, 'x'));
  const auto real = CreateFileSystem();

  class GatedFileSystem final : public ForwardingFileSystem {
   public:
    explicit GatedFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}
    std::mutex mutex;
    std::condition_variable delivered;
    bool hitDelivered = false;
    bool gateTimedOut = false;

    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
      return WrapOpened<File>(Inner().OpenForReading(path), *this);
    }

   private:
    struct File final : ForwardingFile {
      File(std::unique_ptr<InputFile> inner, GatedFileSystem& owner)
          : ForwardingFile(std::move(inner)), owner(owner) {}
      std::ptrdiff_t Read(char* buffer, size_t capacity) override {
        if (reads++ == 1) {
          std::unique_lock<std::mutex> lock(owner.mutex);
          owner.gateTimedOut = !owner.delivered.wait_for(lock, std::chrono::seconds(5),
                                                         [&] { return owner.hitDelivered; });
        }
        return ForwardingFile::Read(buffer, capacity);
      }
      GatedFileSystem& owner;
      int reads = 0;
    };
  };

  SearchConfigurations().ForEach([&](const SearchConfiguration& config) {
    GatedFileSystem files(*real);
    struct OpeningSink final : HitSink {
      explicit OpeningSink(GatedFileSystem& files) : files(files) {}
      void Add(const SearchHit&) override {
        ++count;
        std::lock_guard<std::mutex> lock(files.mutex);
        files.hitDelivered = true;
        files.delivered.notify_all();
      }
      GatedFileSystem& files;
      int count = 0;
    } sink(files);
    FolderSearch(files, FolderSearchInputs{root.Path(), "*.*", "hit", true, false},
                 AnsiCaseFolding(), config.threads, config.limits)
        .Run(sink);
    EXPECT_EQ(sink.count, 1);
    EXPECT_FALSE(files.gateTimedOut);
  });
}

}  // namespace
}  // namespace korvane
