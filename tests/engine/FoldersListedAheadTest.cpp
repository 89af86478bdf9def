// Folders listed ahead of the walk on several threads: the walk that takes
// their listings reaches the same files in the same order, meets the same
// errors and makes the same calls (each listing once) as the walk that lists
// for itself, at every number of listing threads and every bound; the bound
// holds below links too; a stop ends it all; a folder that vanishes after
// its listing is walked as listed.
#include "engine/folders/FoldersListedAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/folders/FolderWalk.h"
#include "engine/search/FolderSearch.h"
#include "engine/search/StoppableFileSystem.h"
#include "engine/threads/SearchThreads.h"
#include "platform/Platform.h"
#include "support/MemoryTree.h"
#include "support/RecordingSink.h"
#include "support/SearchChecks.h"
#include "support/SearchConfigurations.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::MemoryTree;

// Long enough never to run out on a busy machine; only a broken bound or a
// lost wake-up waits this long.
constexpr auto kPatience = 20s;

// Every listing and identity asked of a file system, with the thread that
// asked, safely from any thread.
class CallLog final : public ForwardingFileSystem {
 public:
  explicit CallLog(FileSystem& inner) : ForwardingFileSystem(inner) {}

  struct Call {
    std::string What;  // "list PATTERN" or "identify FOLDER"
    std::thread::id Thread;
  };

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    Record("list " + pattern);
    if (onList) onList(pattern);
    return ForwardingFileSystem::Enumerate(pattern);
  }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    Record("identify " + folder);
    return ForwardingFileSystem::IdentifyFolder(folder);
  }

  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Runs before each listing, on the thread that asks for it.
  std::function<void(const std::string&)> onList;

 private:
  void Record(std::string what) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back({std::move(what), std::this_thread::get_id()});
  }
  std::mutex mutex_;
  std::vector<Call> calls_;
};

// What a walk did: the files it reached, in order, and the error that ended
// it.
struct WalkRecord final : WalkVisitor {
  std::vector<std::string> events;
  std::string error;
  std::function<void(const std::string&)> onFile;
  void SearchFile(const std::string& path) override {
    events.push_back(path);
    if (onFile) onFile(path);
  }
};

void WalkInto(WalkRecord& record, FileSystem& files, const std::string& mask) {
  try {
    FolderWalk(files, true, record).Walk(MemoryTree::RootPath(), mask);
  } catch (const std::exception& error) {
    record.error = error.what();
  }
}
// The same walk, taking its listings from `listings`.
void WalkInto(WalkRecord& record, ListingSource& listings) {
  try {
    WalkFolders(listings, true, record);
  } catch (const std::exception& error) {
    record.error = error.what();
  }
}

std::multiset<std::string> WhatOf(const std::vector<CallLog::Call>& calls) {
  std::multiset<std::string> what;
  for (const CallLog::Call& call : calls) what.insert(call.What);
  return what;
}

// Each folder's file pass once, then its subfolder pass once, whoever lists
// it (with the mask "*.*" the two passes look alike).
std::string PassesOutOfOrder(const std::vector<CallLog::Call>& calls, const std::string& mask) {
  if (mask == "*.*") return "";
  std::set<std::string> filesListed, subfoldersListed;
  for (const CallLog::Call& call : calls) {
    if (call.What.rfind("list ", 0) != 0) continue;
    const std::string pattern = call.What.substr(5);
    const std::string folder = pattern.substr(0, pattern.rfind('\\') + 1);
    if (pattern != folder + "*.*") {
      if (!filesListed.insert(folder).second) return folder + " listed twice for files";
    } else if (filesListed.count(folder) == 0) {
      return folder + " listed for subfolders before its files";
    } else if (!subfoldersListed.insert(folder).second) {
      return folder + " listed twice for subfolders";
    }
  }
  return "";
}

struct TreeCase {
  const char* name;
  void (*build)(MemoryTree&);
  const char* mask;
};

void Plain(MemoryTree& tree) {
  for (int a = 0; a < 3; ++a) {
    MemoryTree::Node& top = MemoryTree::AddFolder(tree.Root(), "d" + std::to_string(a));
    MemoryTree::AddFile(top, "f.txt", "x");
    for (int b = 0; b < 4; ++b) {
      MemoryTree::Node& below = MemoryTree::AddFolder(top, "e" + std::to_string(b));
      MemoryTree::AddFile(below, "g" + std::to_string(b) + ".txt", "x");
      MemoryTree::AddFile(below, "h.dat", "x");
      if (b % 2 == 0) MemoryTree::AddFolder(below, "empty");
    }
  }
  MemoryTree::AddFile(tree.Root(), "last.txt", "x");
}

// Wide enough for many listing threads at once.
void Wide(MemoryTree& tree) {
  for (int a = 0; a < 40; ++a) {
    MemoryTree::Node& top = MemoryTree::AddFolder(tree.Root(), "w" + std::to_string(a));
    for (int b = 0; b < 3; ++b) {
      MemoryTree::AddFile(MemoryTree::AddFolder(top, "v" + std::to_string(b)), "f.txt", "x");
    }
  }
}

// A linked folder (its subtree walked through the link, and where it is), a
// link back to an ancestor and one to the folder itself (neither entered), a
// link below a link.
void Links(MemoryTree& tree) {
  MemoryTree::Node& shared = MemoryTree::AddFolder(tree.Root(), "shared");
  MemoryTree::AddFile(shared, "s.txt", "x");
  MemoryTree::Node& inner = MemoryTree::AddFolder(shared, "inner");
  MemoryTree::AddFile(inner, "i.txt", "x");
  MemoryTree::AddLink(inner, "up", "R:\\shared\\");
  MemoryTree::AddLink(inner, "root", "R:\\");
  MemoryTree::Node& other = MemoryTree::AddFolder(tree.Root(), "other");
  MemoryTree::AddLink(other, "toShared", "R:\\shared\\");
  MemoryTree::AddLink(other, "self", "R:\\other\\");
  MemoryTree::AddFile(other, "o.txt", "x");
  MemoryTree::AddLink(tree.Root(), "viaLink", "R:\\other\\");
}

// Folders the walk does not enter: hidden, system, dot names; a hidden file.
void HiddenAndSystem(MemoryTree& tree) {
  MemoryTree::Node& hidden = MemoryTree::AddFolder(tree.Root(), "hidden", kAttributeHidden);
  MemoryTree::AddFile(hidden, "in-hidden.txt", "x");
  MemoryTree::Node& system = MemoryTree::AddFolder(tree.Root(), "system", kAttributeSystem);
  MemoryTree::AddFile(system, "in-system.txt", "x");
  MemoryTree::Node& git = MemoryTree::AddFolder(tree.Root(), ".git");
  MemoryTree::AddFile(git, "config.txt", "x");
  MemoryTree::Node& plain = MemoryTree::AddFolder(tree.Root(), "plain");
  MemoryTree::AddFile(plain, "seen.txt", "x");
  MemoryTree::AddFile(plain, "secret.txt", "x", kAttributeHidden);
  MemoryTree::AddFile(plain, "readonly.txt", "x", kAttributeReadOnly);
}

// Listings that cannot be opened or fail part-way, beside ones that work.
void ListingFaults(MemoryTree& tree) {
  MemoryTree::Node& denied = MemoryTree::AddFolder(tree.Root(), "denied");
  denied.ListFails = true;
  MemoryTree::AddFile(denied, "never.txt", "x");
  MemoryTree::Node& cut = MemoryTree::AddFolder(tree.Root(), "cut");
  cut.ListStopsAfter = 4;  // the dot entries, a file and a folder
  MemoryTree::AddFile(cut, "a.txt", "x");
  MemoryTree::Node& kept = MemoryTree::AddFolder(cut, "kept");
  MemoryTree::AddFile(kept, "k.txt", "x");
  MemoryTree::AddFile(cut, "b.txt", "x");
  MemoryTree::Node& lost = MemoryTree::AddFolder(cut, "lost");
  MemoryTree::AddFile(lost, "l.txt", "x");
  MemoryTree::Node& after = MemoryTree::AddFolder(tree.Root(), "after");
  MemoryTree::AddFile(after, "z.txt", "x");
}

// A listing that throws ends the walk where it is met, not before.
void ThrowingListing(MemoryTree& tree) {
  Plain(tree);
  MemoryTree::Node& throws = MemoryTree::AddFolder(*tree.Root().Children[1],
                                                   "throws");  // d1\throws, after d1's own folders
  throws.ListThrows = true;
  MemoryTree::AddFile(tree.Root(), "z.txt", "x");
}

const TreeCase kTrees[] = {
    {"plain", Plain, "*.txt"},
    {"plain, every name", Plain, "*.*"},
    {"wide", Wide, "*.txt"},
    {"links", Links, "*.txt"},
    {"hidden and system", HiddenAndSystem, "*.txt"},
    {"listing faults", ListingFaults, "*.*"},
    {"a listing that throws", ThrowingListing, "*.txt"},
};

TEST(FoldersListedAhead, TheWalkReachesWhatItReachesAloneWithTheSameCallsAtEveryThreadCount) {
  for (const TreeCase& tree : kTrees) {
    MemoryTree files;
    tree.build(files);
    CallLog aloneLog(files);
    WalkRecord alone;
    WalkInto(alone, aloneLog, tree.mask);
    ASSERT_FALSE(alone.events.empty()) << tree.name;

    for (unsigned threads = 1; threads <= 16; ++threads) {
      for (const unsigned bound : {1u, 2u, 64u}) {
        SCOPED_TRACE(std::string(tree.name) + ", threads " + std::to_string(threads) + ", bound " +
                     std::to_string(bound));
        CallLog log(files);
        // Listings that take a while, as on a disk: the walk waits for
        // them, and more listing threads start.
        log.onList = [](const std::string&) { std::this_thread::sleep_for(100us); };
        WalkRecord ahead;
        {
          SearchThreads searchThreads;
          FoldersListedAhead listed(log, MemoryTree::RootPath(), tree.mask,
                                    ListingAhead{threads, bound}, searchThreads);
          WalkInto(ahead, listed);
        }
        EXPECT_EQ(ahead.events, alone.events);
        EXPECT_EQ(ahead.error, alone.error);
        const std::vector<CallLog::Call> calls = log.Calls();
        const std::multiset<std::string> made = WhatOf(calls), madeAlone = WhatOf(aloneLog.Calls());
        if (alone.error.empty()) {
          EXPECT_EQ(made, madeAlone);
        } else {
          // Listings ahead made before the error was met may go past it, as
          // far as the bound, and no further.
          EXPECT_TRUE(std::includes(made.begin(), made.end(), madeAlone.begin(), madeAlone.end()));
          EXPECT_LE(made.size(), madeAlone.size() + 2 * bound);
        }
        EXPECT_EQ(PassesOutOfOrder(calls, tree.mask), "");
        EXPECT_EQ(files.openListings, 0);
      }
    }
  }
}

// With the walk held at every file, the threads list as far as the bound
// lets them, and never further: folders below a link count as every other.
TEST(FoldersListedAhead, ListsNoFurtherAheadOfTheWalkThanTheBoundBelowLinksToo) {
  MemoryTree files;
  MemoryTree::Node& target = MemoryTree::AddFolder(files.Root(), "target");
  MemoryTree::AddFile(target, "t.txt", "x");
  for (int i = 0; i < 10; ++i) {
    MemoryTree::Node& below = MemoryTree::AddFolder(target, "t" + std::to_string(i));
    MemoryTree::AddFile(below, "f.txt", "x");
  }
  MemoryTree::AddLink(files.Root(), "link", "R:\\target\\");
  for (int i = 0; i < 4; ++i) {
    MemoryTree::AddFile(MemoryTree::AddFolder(files.Root(), "p" + std::to_string(i)), "f.txt", "x");
  }
  MemoryTree::AddFile(files.Root(), "r.txt", "x");
  constexpr size_t kFolders = 1 + 11 + 11 + 4;  // the start, target and link, the plain ones

  for (const unsigned bound : {1u, 2u, 5u}) {
    SCOPED_TRACE("bound " + std::to_string(bound));
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> begun;        // folders whose listing has begun
    std::set<std::string> listedAhead;  // of those, listed by another thread than the walk's
    std::set<std::string> taken;        // folders the walk has taken its files from
    size_t most = 0;
    const std::thread::id walker = std::this_thread::get_id();
    auto aheadNow = [&] {
      size_t ahead = 0;
      for (const std::string& folder : listedAhead) ahead += taken.count(folder) == 0;
      return ahead;
    };

    CallLog log(files);
    log.onList = [&](const std::string& pattern) {
      if (pattern.ends_with("\\*.*")) return;
      std::lock_guard<std::mutex> lock(mutex);
      const std::string folder = pattern.substr(0, pattern.rfind('\\') + 1);
      begun.insert(folder);
      if (std::this_thread::get_id() != walker) listedAhead.insert(folder);
      most = std::max(most, aheadNow());
      changed.notify_all();
    };
    SearchThreads threads;
    FoldersListedAhead listed(log, MemoryTree::RootPath(), "*.txt", ListingAhead{4, bound},
                              threads);
    // What the walk asks, seen before the listings made ahead answer it.
    struct WalkSide final : ListingSource {
      explicit WalkSide(ListingSource& inner) : inner(inner) {}
      EnteredFolder& Start() override { return inner.Start(); }
      std::unique_ptr<DirectoryEnumeration> Files(EnteredFolder& folder) override {
        onFiles(folder.Path);
        return inner.Files(folder);
      }
      std::unique_ptr<SubfolderPass> Subfolders(EnteredFolder& folder) override {
        return inner.Subfolders(folder);
      }
      ListingSource& inner;
      std::function<void(const std::string&)> onFiles;
    } walkSide(listed);
    walkSide.onFiles = [&](const std::string& folder) {
      std::lock_guard<std::mutex> lock(mutex);
      taken.insert(folder);
    };
    WalkRecord walk;
    walk.onFile = [&](const std::string&) {
      std::unique_lock<std::mutex> lock(mutex);
      EXPECT_TRUE(changed.wait_for(
          lock, kPatience, [&] { return aheadNow() >= bound || begun.size() == kFolders; }));
      // A while for a thread that would run past the bound to do so.
      lock.unlock();
      std::this_thread::sleep_for(10ms);
    };
    WalkFolders(walkSide, true, walk);
    EXPECT_EQ(most, bound);
    EXPECT_EQ(begun.size(), kFolders);
    EXPECT_EQ(std::count(walk.events.begin(), walk.events.end(), "R:\\link\\t9\\f.txt"), 1);
  }
}

// A stop in the middle: the request alone (nobody calls Stop) ends the walk's
// listings at their next entry, no listing starts after it, and everything
// is closed.
TEST(FoldersListedAhead, AStopEndsTheWalkAndTheListingThreads) {
  MemoryTree files;
  Plain(files);
  for (const unsigned threads : {1u, 4u, 16u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    SearchThreads search;
    CallLog log(files);
    StoppableFileSystem stoppable(log, search.Stopping());
    std::atomic<bool> stopped{false};
    std::atomic<int> listedAfterStop{0};
    log.onList = [&](const std::string&) { listedAfterStop += stopped ? 1 : 0; };
    WalkRecord walk;
    {
      FoldersListedAhead listed(stoppable, MemoryTree::RootPath(), "*.txt",
                                ListingAhead{threads, 8}, search);
      walk.onFile = [&](const std::string& path) {
        if (path != "R:\\d0\\e1\\g1.txt") return;
        // Counted from the moment the request has reached every part: a
        // listing begun between the flag and the request is no fault.
        search.RequestStop();
        stopped = true;
      };
      WalkInto(walk, listed);
      EXPECT_EQ(walk.error, "");
      EXPECT_EQ(walk.events.size(), 4u);  // last.txt, d0\f.txt, d0\e0\g0.txt, d0\e1\g1.txt
    }
    EXPECT_EQ(files.openListings, 0);
    // Beneath the stop: only a listing a thread began at the moment of the
    // stop may reach the file system after it.
    EXPECT_LE(listedAfterStop.load(), static_cast<int>(threads));
  }
}

// The search's stop ends the listings ahead at once, not when the walk ends:
// with the walk held in its first file, the one listing thread is let go
// from the listing it is in only after the stop, and lists nothing more; the
// thread ends while the walk is still held.
TEST(FoldersListedAhead, AStopEndsTheListingsAheadAtOnceWhileTheWalkIsHeld) {
  MemoryTree files;
  Wide(files);
  MemoryTree::AddFile(files.Root(), "first.txt", "x");
  SearchThreads search;
  const StopRequest& stop = search.Stopping();
  CallLog log(files);
  const std::thread::id walker = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable changed;
  bool threadListing = false, released = false, joined = false;
  int listedAfterStop = 0;
  log.onList = [&](const std::string&) {
    if (std::this_thread::get_id() == walker) return;
    std::unique_lock<std::mutex> lock(mutex);
    if (stop.Requested()) ++listedAfterStop;
    threadListing = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  };
  FoldersListedAhead listed(log, MemoryTree::RootPath(), "*.txt", ListingAhead{1, 64}, search);
  std::future<void> join;
  WalkRecord walk;
  walk.onFile = [&](const std::string& path) {
    if (path != "R:\\first.txt") return;
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return threadListing; }));
    lock.unlock();
    search.RequestStop();
    lock.lock();
    released = true;
    changed.notify_all();
    lock.unlock();
    join = std::async(std::launch::async, [&] {
      search.End();
      std::lock_guard<std::mutex> joinedLock(mutex);
      joined = true;
      changed.notify_all();
    });
    lock.lock();
    // Either the thread ends, or it lists on: whichever comes first.
    ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return joined || listedAfterStop > 0; }));
    EXPECT_TRUE(joined);
    EXPECT_EQ(listedAfterStop, 0);
  };
  WalkInto(walk, listed);
  // However the test went, the thread is let go and joined.
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
  listed.Stop();
  if (join.valid()) join.get();
  ASSERT_FALSE(walk.events.empty());
  EXPECT_EQ(walk.events.front(), "R:\\first.txt");
}

// A folder listed ahead that vanishes before the walk reaches it is walked as
// it was listed: the walk goes on, each folder listed once (the scan then
// finds its files gone, as any file that goes between listing and reading).
TEST(FoldersListedAhead, AFolderThatVanishesAfterItsListingIsWalkedAsListed) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\n");
  root.WriteFile("gone/b.txt", "hit\n");
  root.WriteFile("gone/sub/c.txt", "hit\n");
  root.WriteFile("keep/d.txt", "hit\n");
  const auto real = CreateFileSystem();
  CallLog log(*real);
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> listed;
  log.onList = [&](const std::string& pattern) {
    std::lock_guard<std::mutex> lock(mutex);
    listed.insert(pattern);
    changed.notify_all();
  };
  const std::vector<std::string> needed = {root.PathOf("gone/*.*"), root.PathOf("gone/sub/*.*"),
                                           root.PathOf("keep/*.*")};
  WalkRecord walk;
  walk.onFile = [&](const std::string& path) {
    if (path != root.PathOf("a.txt")) return;
    {
      std::unique_lock<std::mutex> lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] {
        return std::all_of(needed.begin(), needed.end(),
                           [&](const std::string& pattern) { return listed.count(pattern); });
      }));
    }
    std::string gone = root.PathOf("gone");
#if !defined(_WIN32)
    std::replace(gone.begin(), gone.end(), '\\', '/');
#endif
    std::filesystem::remove_all(gone);
  };
  {
    SearchThreads threads;
    FoldersListedAhead ahead(log, root.Path(), "*.txt", ListingAhead{2, 8}, threads);
    WalkFolders(ahead, true, walk);
  }
  EXPECT_EQ(walk.events,
            (std::vector<std::string>{root.PathOf("a.txt"), root.PathOf("gone/b.txt"),
                                      root.PathOf("gone/sub/c.txt"), root.PathOf("keep/d.txt")}));
  // Each folder listed once, though it vanished in between.
  std::map<std::string, int> times;
  for (const CallLog::Call& call : log.Calls()) ++times[call.What];
  for (const auto& [what, count] : times) EXPECT_EQ(count, 1) << what;
}

// The search takes its listings from the threads that list ahead: with the
// delivery held at the first row (and so the walker, at the one file it may
// have ahead), folders are still listed, on threads other than the walker's,
// and each folder once. A search whose walk lists every folder itself lists
// nothing while it is held.
TEST(FoldersListedAhead, TheSearchTakesItsListingsFromTheThreadsListingAhead) {
  MemoryTree files;
  MemoryTree::AddFile(files.Root(), "first.txt", "x");
  Wide(files);
  const FolderSearchInputs inputs{MemoryTree::RootPath(), "*.txt", "x", false, true};
  const test::ReferenceRows reference =
      test::ReferenceSearch(files, inputs, test::AnsiReference()).Run();
  CallLog log(files);
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::thread::id> walker;  // the first to list: the start is the walker's own
  int listedByOthers = 0;
  log.onList = [&](const std::string&) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!walker) walker = std::this_thread::get_id();
    if (std::this_thread::get_id() == *walker) return;
    ++listedByOthers;
    changed.notify_all();
  };
  struct HeldSink final : HitSink {
    void Add(const SearchHit& hit) override {
      if (rows.empty()) held();
      rows.push_back(test::Row{std::string(hit.Path), hit.LineNumber, std::string(hit.LineText)});
    }
    std::function<void()> held;
    std::vector<test::Row> rows;
  } sink;
  bool listedWhileHeld = false;
  sink.held = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    listedWhileHeld = changed.wait_for(lock, kPatience, [&] { return listedByOthers > 0; });
  };
  SearchLimits limits;
  limits.FilesAhead = 1;
  limits.ListingThreads = 2;
  limits.FoldersAhead = 8;
  FolderSearch search(log, inputs, AnsiCaseFolding(), 2, limits);
  EXPECT_EQ(search.Run(sink), SearchEnd::Finished);
  EXPECT_TRUE(listedWhileHeld);
  EXPECT_TRUE(reference.Matches(sink.rows));
  std::map<std::string, int> times;
  for (const CallLog::Call& call : log.Calls()) ++times[call.What];
  for (const auto& [what, count] : times) EXPECT_EQ(count, 1) << what;
}

// The whole search at every number of listing threads: the rows of the walk
// and scan done the plain way, whatever the tree's links, hidden folders and
// faulty listings.
TEST(FoldersListedAhead, TheSearchGivesTheReferenceRowsAtEveryNumberOfListingThreads) {
  for (const TreeCase& tree : kTrees) {
    MemoryTree files;
    tree.build(files);
    const FolderSearchInputs inputs{MemoryTree::RootPath(), tree.mask, "x", false, true};
    const test::ReferenceRows reference =
        test::ReferenceSearch(files, inputs, test::AnsiReference()).Run();
    for (unsigned listing = 1; listing <= 16; ++listing) {
      for (const auto& [name, limits] :
           {std::pair<const char*, SearchLimits>{"default", {}}, {"tight", test::kTightLimits}}) {
        SCOPED_TRACE(std::string(tree.name) + ", listing threads " + std::to_string(listing) +
                     ", limits " + name);
        SearchLimits withListing = limits;
        withListing.ListingThreads = listing;
        withListing.FoldersAhead = listing % 3 + 1;
        test::RecordingSink sink;
        FolderSearch search(files, inputs, AnsiCaseFolding(), 4, withListing);
        std::string error;
        try {
          search.Run(sink);
        } catch (const std::exception& raised) {
          error = raised.what();
        }
        EXPECT_TRUE(reference.Matches(sink.rows));
        EXPECT_EQ(error, reference.Error.value_or(""));
        EXPECT_EQ(test::LeftOpen(files), "");
      }
    }
  }
}

}  // namespace
}  // namespace korvane
