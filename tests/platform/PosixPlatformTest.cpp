#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "engine/folders/FolderWalk.h"
#include "engine/scan/LineScanner.h"
#include "engine/search/FolderSearch.h"
#include "platform/Platform.h"
#include "platform/posix/ListedEntries.h"
#include "platform/posix/WildcardMatch.h"
#include "support/MaskCases.h"
#include "support/RecordingSink.h"
#include "support/SearchConfigurations.h"
#include "support/SearchRun.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

TEST(WildcardMatch, WindowsStyleMatching) {
  for (const test::MaskCase& c : test::kMaskCases) {
    EXPECT_EQ(WildcardMatch(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
  }
}

// A visitor that ends a walk that runs away (a circle of links followed):
// a failing test, not one that runs until the system refuses the path.
struct Bounded final : WalkVisitor {
  void SearchFile(const std::string& path) override {
    if (scanned.size() == 100) throw std::runtime_error("the walk runs in circles");
    scanned.push_back(path);
  }
  std::vector<std::string> scanned;
};

// Symbolic links to folders: a link to a folder on the walk's way down (the
// folder itself, one above, through a chain of links) is passed over; one to
// any other folder is walked, as a folder of its own.
TEST(PosixPlatform, LinksBackUpArePassedOverOthersWalked) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    std::vector<std::pair<const char*, const char*>> links;  // where, to what
    std::vector<const char*> scanned;
  };
  const Case cases[] = {
      {"a link to the folder above", {"a/f.txt"}, {{"a/up", ".."}}, {"a/f.txt"}},
      {"two links to the folder above", {"a/f.txt"}, {{"a/x", ".."}, {"a/y", ".."}}, {"a/f.txt"}},
      {"a link to itself and one two levels up",
       {"a/b/f.txt"},
       {{"a/b/self", "."}, {"a/b/top", "../.."}},
       {"a/b/f.txt"}},
      {"links between siblings, each walked once below the other",
       {"a/f.txt", "b/g.txt"},
       {{"a/toB", "../b"}, {"b/toA", "../a"}},
       {"a/f.txt", "a/toB/g.txt", "b/g.txt", "b/toA/f.txt"}},
      {"a chain of links that ends in the root",
       {"a/f.txt"},
       {{"a/hop", "../c1"}, {"c1", "c2"}, {"c2", "."}},
       {"a/f.txt"}},
      {"a chain of links that ends in a folder beside it",
       {"a/f.txt", "b/g.txt"},
       {{"a/hop", "../c1"}, {"c1", "b"}},
       {"a/f.txt", "a/hop/g.txt", "b/g.txt", "c1/g.txt"}},
  };
  auto files = CreateFileSystem();
  for (const Case& c : cases) {
    test::TempFolder root;
    for (const char* file : c.files) root.WriteFile(file, "x");
    const std::string system = root.Path().substr(0, root.Path().size() - 1);
    for (const auto& [where, target] : c.links) {
      ASSERT_EQ(symlink(target, (system + "/" + where).c_str()), 0) << c.name;
    }
    Bounded visitor;
    FolderWalk(*files, true, visitor).Walk(root.Path(), "*.txt");
    std::vector<std::string> expected;
    for (const char* file : c.scanned) expected.push_back(root.PathOf(file));
    std::sort(visitor.scanned.begin(), visitor.scanned.end());
    EXPECT_EQ(visitor.scanned, expected) << c.name;
  }
}

// A link that leaves the searched tree is walked; one from there back into
// the tree, to the folder the walk came from, is passed over.
TEST(PosixPlatform, ALinkOutOfTheTreeIsWalkedUntilItLeadsBackUp) {
  test::TempFolder root, elsewhere;
  root.WriteFile("f.txt", "x");
  elsewhere.WriteFile("e.txt", "x");
  const auto system = [](const test::TempFolder& folder) {
    return folder.Path().substr(0, folder.Path().size() - 1);
  };
  ASSERT_EQ(symlink(system(elsewhere).c_str(), (system(root) + "/out").c_str()), 0);
  ASSERT_EQ(symlink(system(root).c_str(), (system(elsewhere) + "/back").c_str()), 0);
  auto files = CreateFileSystem();
  Bounded visitor;
  FolderWalk(*files, true, visitor).Walk(root.Path(), "*.txt");
  EXPECT_EQ(visitor.scanned,
            (std::vector<std::string>{root.PathOf("f.txt"), root.PathOf("out/e.txt")}));
}

// Two links to the folder above a folder with one hit: one row, at every
// configuration, where the walk used to follow the links for as long as the
// system took the path (2^40 folders). Then a link to a sibling, whose rows
// come once more under the link's path.
TEST(PosixPlatform, SearchesThroughLinksGiveThePlainWalksRows) {
  test::TempFolder root;
  root.WriteFile("a/needle.txt", "needle here\n");
  const std::string system = root.Path().substr(0, root.Path().size() - 1);
  for (const char* link : {"/a/x", "/a/y"}) ASSERT_EQ(symlink("..", (system + link).c_str()), 0);
  const auto files = CreateFileSystem();
  const auto searchEverywhere = [&](const std::string& start) {
    const FolderSearchInputs inputs{start, "*.*", "needle", false, true};
    const std::vector<test::Row> reference = test::ReferenceRowsOf(*files, inputs);
    test::SearchConfigurations().ForEach([&](const test::SearchConfiguration& config) {
      // A search that runs round a circle is stopped soon after its rows
      // outnumber the reference's: a failure, not a run of hours.
      StopRequest stop;
      test::InterruptingSink sink(reference.size() + 10, &stop);
      FolderSearch search(*files, inputs, AnsiCaseFolding(), config.threads, config.limits);
      EXPECT_EQ(search.Run(sink, stop), SearchEnd::Finished);
      EXPECT_EQ(sink.rows, reference) << start;
    });
    return test::SortedPaths(reference);
  };
  const std::vector<std::string> one{root.PathOf("a/needle.txt")};
  EXPECT_EQ(searchEverywhere(root.Path()), one);
  EXPECT_EQ(searchEverywhere(root.PathOf("a\\")), one);

  root.WriteFile("b/more.txt", "a needle\nnone\n");
  ASSERT_EQ(symlink("../b", (system + "/a/toB").c_str()), 0);
  EXPECT_EQ(searchEverywhere(root.Path()),
            (std::vector<std::string>{root.PathOf("a/needle.txt"), root.PathOf("a/toB/more.txt"),
                                      root.PathOf("b/more.txt")}));
}

// Links are reported as reparse points, to folders and to files alike, and
// the folders they lead to are told apart by identity, not by path.
TEST(PosixPlatform, LinksAreReparsePointsAndFoldersAreToldByIdentity) {
  test::TempFolder root;
  root.WriteFile("a/f.txt", "x");
  const std::string system = root.Path().substr(0, root.Path().size() - 1);
  ASSERT_EQ(symlink("a", (system + "/toA").c_str()), 0);
  ASSERT_EQ(symlink("a/f.txt", (system + "/toF.txt").c_str()), 0);
  auto files = CreateFileSystem();
  std::map<std::string, uint32_t> attributes;
  auto listing = files->Enumerate(root.Path() + "*.*");
  DirectoryEntry entry;
  while (listing && listing->Next(entry)) attributes[entry.Name] = entry.Attributes;
  listing.reset();
  EXPECT_EQ(attributes["a"], uint32_t{kAttributeDirectory});
  EXPECT_EQ(attributes["toA"], uint32_t{kAttributeDirectory | kAttributeReparsePoint});
  EXPECT_EQ(attributes["toF.txt"], uint32_t{kAttributeArchive | kAttributeReparsePoint});

  const auto a = files->IdentifyFolder(root.PathOf("a\\"));
  ASSERT_TRUE(a);
  EXPECT_EQ(files->IdentifyFolder(root.PathOf("toA\\")), a);
  EXPECT_EQ(files->IdentifyFolder(root.PathOf("a\\..\\toA\\")), a);
  EXPECT_NE(files->IdentifyFolder(root.Path()), a);
  EXPECT_EQ(files->IdentifyFolder(root.PathOf("a\\f.txt")), std::nullopt);
  EXPECT_EQ(files->IdentifyFolder(root.PathOf("missing\\")), std::nullopt);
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

// Two threads listing the same folders over and over through one file
// system (the walk and the folders listed ahead of it): every listing is
// whole, however the two interleave.
TEST(PosixPlatform, ListingsFromTwoThreadsAreEachWhole) {
  test::TempFolder root;
  std::vector<std::string> names;
  for (int f = 0; f < 40; ++f) {
    names.push_back("f" + std::to_string(f) + ".txt");
    root.WriteFile("one/" + names.back(), "");
    root.WriteFile("two/" + names.back(), "");
  }
  std::sort(names.begin(), names.end());
  auto files = CreateFileSystem();
  std::atomic<int> wrong{0};
  auto listAgainAndAgain = [&] {
    for (int round = 0; round < 300; ++round) {
      for (const char* folder : {"one\\", "one\\", "two\\"}) {
        std::vector<std::string> listed;
        auto entries = files->Enumerate(root.PathOf(folder) + "*.txt");
        DirectoryEntry entry;
        while (entries && entries->Next(entry)) listed.push_back(entry.Name);
        std::sort(listed.begin(), listed.end());
        if (listed != names) ++wrong;
      }
    }
  };
  std::thread other(listAgainAndAgain);
  listAgainAndAgain();
  other.join();
  EXPECT_EQ(wrong.load(), 0);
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

// A folder whose times are older than the system's clock tick is listed from
// the system once: the next listing on the same thread comes from memory. Any
// change to the folder since shows in the listing after it, as does a listing
// left before its end.
TEST(PosixPlatform, AListingServedFromTheOneBeforeSeesEveryChangeSince) {
  using Entries = std::vector<std::pair<std::string, uint32_t>>;
  struct Case {
    const char* change;
    std::function<void(const test::TempFolder&)> apply;
    Entries expected;  // of *.* after the change, sorted
  };
  const uint32_t file = kAttributeArchive, folder = kAttributeDirectory;
  const uint32_t linkToFolder = kAttributeDirectory | kAttributeReparsePoint;
  const Entries before = {
      {"a.txt", file}, {"b.log", file}, {"link", linkToFolder}, {"sub", folder}};
  // Where the system has a name of the folder (its path ends in a backslash).
  const auto onDisk = [](const test::TempFolder& root, const char* name) {
    return root.Path().substr(0, root.Path().size() - 1) + "/" + name;
  };
  const Case cases[] = {
      {"nothing", [](const test::TempFolder&) {}, before},
      {"a file added",
       [](const test::TempFolder& root) { root.WriteFile("c.txt", "c"); },
       {{"a.txt", file},
        {"b.log", file},
        {"c.txt", file},
        {"link", linkToFolder},
        {"sub", folder}}},
      {"a file removed",
       [&](const test::TempFolder& root) { std::filesystem::remove(onDisk(root, "a.txt")); },
       {{"b.log", file}, {"link", linkToFolder}, {"sub", folder}}},
      {"a file renamed",
       [&](const test::TempFolder& root) {
         std::filesystem::rename(onDisk(root, "a.txt"), onDisk(root, "z.txt"));
       },
       {{"b.log", file}, {"link", linkToFolder}, {"sub", folder}, {"z.txt", file}}},
      {"a file turned into a folder",
       [&](const test::TempFolder& root) {
         std::filesystem::remove(onDisk(root, "b.log"));
         root.MakeFolder("b.log");
       },
       {{"a.txt", file}, {"b.log", folder}, {"link", linkToFolder}, {"sub", folder}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    test::TempFolder root;
    root.WriteFile("a.txt", "a");
    root.WriteFile("b.log", "b");
    root.MakeFolder("sub");
    std::filesystem::create_directory_symlink("sub", onDisk(root, "link"));
    auto files = CreateFileSystem();
    auto list = [&](const std::string& mask, size_t most = SIZE_MAX) {
      Entries found;
      auto listing = files->Enumerate(root.Path() + mask);
      DirectoryEntry entry;
      while (found.size() < most && listing && listing->Next(entry)) {
        if (entry.Name != "." && entry.Name != "..")
          found.emplace_back(entry.Name, entry.Attributes);
      }
      std::sort(found.begin(), found.end());
      return found;
    };
    // Older than any clock tick a file system stamps folders with.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(list("*.*"), before);
    EXPECT_EQ(list("*.txt"), (Entries{{"a.txt", file}}));
    EXPECT_EQ(list("*.*"), before);
    c.apply(root);
    EXPECT_EQ(list("*.*"), c.expected);
    EXPECT_EQ(list("*.*"), c.expected);
  }
  // A listing left before its end keeps nothing for the next.
  test::TempFolder root;
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) root.WriteFile(name, "x");
  auto files = CreateFileSystem();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  {
    auto listing = files->Enumerate(root.Path() + "*.*");
    DirectoryEntry entry;
    ASSERT_TRUE(listing && listing->Next(entry));
  }
  std::vector<std::string> names;
  auto listing = files->Enumerate(root.Path() + "*.txt");
  DirectoryEntry entry;
  while (listing && listing->Next(entry)) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.txt", "2.txt", "3.txt"}));
}

// A listing serves the next only where the folder's times show every change:
// a file system that stamps folders with the system's clock, and times a
// tick old when it was read, or a second old where they are whole seconds.
TEST(PosixPlatform, AListingServesTheNextOnlyWhereTheFoldersTimesShowEveryChange) {
  constexpr long kExt4 = 0xEF53, kXfs = 0x58465342, kTmpfs = 0x01021994;
  constexpr long kNfs = 0x6969, kCifs = 0xFF534D42, kFuse = 0x65735546, kFat = 0x4d44;
  constexpr long kTick = 4000000;  // 4 ms
  const timespec now{1000, 500000000};
  const timespec old{990, 123456789}, wholeSecond{990, 0}, thisSecond{1000, 0};
  const timespec thisTick{1000, 498000000}, lastTick{1000, 495000000};
  struct Case {
    const char* name;
    long kind;
    timespec changed, modified;
    bool serves;
  };
  const Case cases[] = {
      {"ext4, old", kExt4, old, old, true},
      {"XFS, old", kXfs, old, old, true},
      {"tmpfs, a tick and more before", kTmpfs, lastTick, lastTick, true},
      {"ext4, in this tick", kExt4, thisTick, old, false},
      {"ext4, modified in this tick", kExt4, old, thisTick, false},
      {"whole seconds, seconds before", kExt4, wholeSecond, wholeSecond, true},
      {"whole seconds, in this second (small inodes keep no more)", kExt4, thisSecond, wholeSecond,
       false},
      {"modified in this second, whole", kExt4, old, thisSecond, false},
      {"NFS", kNfs, old, old, false},
      {"CIFS", kCifs, old, old, false},
      {"FUSE", kFuse, old, old, false},
      {"FAT", kFat, old, old, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayServeTheNextListing(c.kind, c.changed, c.modified, now, kTick), c.serves)
        << c.name;
  }
}

// A tree of many folders on disk, each with files that hold the search text
// on some lines, for searches on many threads.
std::vector<std::string> WriteManyFolders(const test::TempFolder& root) {
  std::vector<std::string> files;
  for (int top = 0; top < 6; ++top) {
    for (int sub = 0; sub < 8; ++sub) {
      for (int file = 0; file < 1 + (top * 8 + sub) % 5; ++file) {
        std::string text;
        for (int line = 0; line < 30; ++line) {
          text += (line * 7 + file + sub) % 11 == 0 ? "a needle here\n" : "hay\n";
        }
        files.push_back(root.WriteFile("t" + std::to_string(top) + "/s" + std::to_string(sub) +
                                           "/f" + std::to_string(file) + ".txt",
                                       text));
      }
    }
    root.WriteFile("t" + std::to_string(top) + "/top.txt", "needle\n");
  }
  return files;
}

// Every search thread works on a table of open files of its own, so a
// descriptor that one thread opened means another file, or none, on any other:
// a folder handed from the walk or a listing thread to a worker would lose
// files or read the wrong ones. The rows are the plain walk's at every
// configuration.
TEST(PosixPlatform, SearchThreadsOnTablesOfTheirOwnGiveThePlainWalksRows) {
  test::TempFolder root;
  WriteManyFolders(root);
  const auto files = CreateFileSystem();
  const FolderSearchInputs inputs{root.Path(), "*.txt", "NEEDLE", false, true};
  const std::vector<test::Row> reference = test::ReferenceRowsOf(*files, inputs);
  ASSERT_GT(reference.size(), 200u);
  test::SearchConfigurations().ForEach([&](const test::SearchConfiguration& config) {
    for (const unsigned listingThreads : {1u, 4u}) {
      SearchLimits limits = config.limits;
      limits.ListingThreads = listingThreads;
      test::RecordingSink sink;
      FolderSearch(*files, inputs, AnsiCaseFolding(), config.threads, limits).Run(sink);
      EXPECT_EQ(sink.rows, reference) << "listing threads " << listingThreads;
    }
  });
}

// The temporary folder as the system names it, ending in a slash.
std::string SystemFormOf(const test::TempFolder& root) {
  std::string system = root.Path();
  for (char& c : system) c = c == '\\' ? '/' : c;
  return system;
}

// The paths of this process's open descriptors that lie inside `folder`.
// What any thread of the process has open inside `folder`: each search thread
// has a table of open files of its own, and stays for later searches.
std::vector<std::string> OpenInside(const std::string& folder) {
  std::vector<std::string> open;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::error_code gone;  // a thread that ended meanwhile
    for (const auto& fd : std::filesystem::directory_iterator(task.path() / "fd", gone)) {
      std::error_code unreadable;  // the iterator's own descriptor is gone by now
      const std::string path = std::filesystem::read_symlink(fd.path(), unreadable).string();
      if (!unreadable && path.rfind(folder, 0) == 0) open.push_back(path);
    }
  }
  return open;
}

// After a search, once its file system is gone, no folder or file of the
// tree is open on any thread: not on the threads that listed or scanned (they
// stay, waiting for another search), not on the one that walked and scanned it
// alone.
TEST(PosixPlatform, NothingOfTheTreeStaysOpenAfterASearch) {
  test::TempFolder root;
  WriteManyFolders(root);
  const std::string system = SystemFormOf(root);
  for (const unsigned threads : {1u, 2u, 8u}) {
    {
      const auto files = CreateFileSystem();
      test::RecordingSink sink;
      FolderSearch(*files, FolderSearchInputs{root.Path(), "*.*", "needle", true, true},
                   AnsiCaseFolding(), threads)
          .Run(sink);
      ASSERT_FALSE(sink.rows.empty());
    }
    EXPECT_EQ(OpenInside(system), std::vector<std::string>{}) << threads << " threads";
  }
}

// A file is opened in the folder its path names when it is opened: relative
// to a folder only while this thread lists that very folder, never relative to
// one listed before under the same path, nor to another thread's.
TEST(PosixPlatform, AFileOpensInTheFolderItsPathNamesNow) {
  test::TempFolder root;
  root.WriteFile("d/f.txt", "old");
  root.WriteFile("e/f.txt", "in e");
  const std::string system = SystemFormOf(root);
  const auto files = CreateFileSystem();
  auto read = [&](const std::string& path) {
    auto file = files->OpenForReading(path);
    return file ? ReadAll(*file, 64).first : std::string("(none)");
  };
  const std::string inD = root.PathOf("d/f.txt");

  auto listing = files->Enumerate(root.PathOf("d/*.*"));
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(read(inD), "old");
  EXPECT_EQ(read(root.PathOf("e/f.txt")), "in e");
  listing.reset();
  // The folder listed is replaced by another of the same path.
  ASSERT_EQ(rename((system + "d").c_str(), (system + "gone").c_str()), 0);
  root.WriteFile("d/f.txt", "new");
  EXPECT_EQ(read(inD), "new");
  // Another folder listed now: files of the one before still open by path.
  auto other = files->Enumerate(root.PathOf("e/*.*"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(read(inD), "new");
  EXPECT_EQ(read(root.PathOf("e/f.txt")), "in e");
  // And on a thread that lists nothing while this one lists.
  std::string onAnother;
  std::thread([&] { onAnother = read(root.PathOf("e/f.txt")); }).join();
  EXPECT_EQ(onAnother, "in e");
}

// The processors counted are those the affinity allows, not the machine's:
// checked on a thread of its own, whose affinity the test may narrow without
// touching the rest of the test program.
TEST(PosixPlatform, UsableProcessorsFollowTheAffinity) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) processors.push_back(cpu);
  }
  EXPECT_EQ(UsableProcessors(), processors.size());
  for (size_t count = 1; count <= std::min<size_t>(processors.size(), 3); ++count) {
    unsigned seen = 0;
    std::thread([&] {
      cpu_set_t narrowed;
      CPU_ZERO(&narrowed);
      for (size_t i = 0; i < count; ++i) CPU_SET(processors[i], &narrowed);
      if (sched_setaffinity(0, sizeof narrowed, &narrowed) == 0) seen = UsableProcessors();
    }).join();
    EXPECT_EQ(seen, count);
  }
}

}  // namespace
}  // namespace korvane
