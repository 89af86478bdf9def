// FolderSearch over a random tree in memory, on one thread and on several:
// - the rows of one thread are those of a plain walk and scan of the tree's
//   data (a file whose read fails part-way may give only its first rows);
// - the rows of N threads, whatever the limits of the work ahead and the files
//   in flight (measured or fixed), are the rows
//   of one thread; stopped at a random point, they are a first part of them;
// - an error (a file whose opening throws, a folder whose listing throws)
//   reaches the caller after exactly the rows before it in walk order, on any
//   number of threads;
// - links to folders (to one above them too) are walked as the plain walk
//   does: a folder on the way down is never entered again;
// - when the search returns, no file and no listing is open.
//
// The input drives a FuzzedDataProvider: the search (threads up to 32, limits,
// the processor time the files in flight see, search text, letter case,
// folding, subfolders, mask, where to stop), then the tree
// node by node (folder or file, parent, name, attributes, faults, contents),
// then up to four links (folder, name, target).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/search/FolderSearch.h"
#include "support/Foldings.h"
#include "support/MemoryTree.h"
#include "support/RecordingSink.h"
#include "support/ReferenceSearch.h"
#include "support/SearchChecks.h"

namespace {

using korvane::test::MemoryTree;
using korvane::test::ReferenceRows;
using korvane::test::ReferenceSearch;
using korvane::test::Row;
using Node = MemoryTree::Node;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "folder_search: %s\n", what);
  std::abort();
}

void PrintRows(const char* title, const std::vector<Row>& rows) {
  std::fprintf(stderr, "  %s: %zu rows\n", title, rows.size());
  for (const Row& row : rows) {
    std::fprintf(stderr, "    %s:%lld:[", row.Path.c_str(), static_cast<long long>(row.LineNumber));
    for (unsigned char c : row.LineText)
      std::fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "]\n");
  }
}

// ---- The tree, from the input ----

const char* const kMasks[] = {"*.*", "*.txt", "*", "?.*", "a*", "*B*", "*.t?t", "b.txt", "*."};
const char kNameBytes[] = {'a', 'b', 'B', '.', 't', 'x', '1', '\x95', '\x5c'};

std::string RandomName(FuzzedDataProvider& in) {
  std::string name;
  const size_t length = in.ConsumeIntegralInRange<size_t>(1, 5);
  while (name.size() < length) name += kNameBytes[in.ConsumeIntegralInRange<size_t>(0, 8)];
  // A name never holds a separator of its own: 5C only as a second byte.
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\x95') {
      if (i + 1 < name.size())
        ++i;
      else
        name.back() = 'x';
    } else if (name[i] == '\x5c') {
      name[i] = 'b';
    }
  }
  // The dot entries are the listing's own.
  if (name.find_first_not_of('.') == std::string::npos) name += 'a';
  return name;
}

std::string RandomContents(FuzzedDataProvider& in, const std::string& searchText) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      return "";
    case 1: {  // lines, some holding the search text
      std::string text;
      for (int n = in.ConsumeIntegralInRange<int>(1, 12); n > 0; --n) {
        text += in.ConsumeBool() ? "a " + searchText + " b" : "none";
        text += in.ConsumeBool() ? "\r\n" : "\n";
      }
      return text;
    }
    case 2: {  // a long line, the search text somewhere in it
      std::string line(in.ConsumeIntegralInRange<size_t>(1000, 3000), 'x');
      line.insert(in.ConsumeIntegralInRange<size_t>(0, line.size()), searchText);
      return line + (in.ConsumeBool() ? "\n" : "");
    }
    case 3: {  // many short hits
      std::string text;
      for (int n = in.ConsumeIntegralInRange<int>(1, 300); n > 0; --n) text += searchText + "\n";
      return text;
    }
    default:
      return in.ConsumeRandomLengthString(200);
  }
}

uint32_t RandomAttributes(FuzzedDataProvider& in) {
  const uint32_t choices[] = {0,
                              0,
                              0,
                              0,
                              korvane::kAttributeReadOnly,
                              korvane::kAttributeArchive,
                              korvane::kAttributeHidden,
                              korvane::kAttributeSystem};
  return choices[in.ConsumeIntegralInRange<size_t>(0, std::size(choices) - 1)];
}

int RandomDelay(FuzzedDataProvider& in) {
  const int choice = in.ConsumeIntegralInRange<int>(0, 15);
  return choice < 12 ? 0 : choice < 15 ? 1 : 50;  // none, a yield, a short sleep
}

void BuildTree(FuzzedDataProvider& in, MemoryTree& tree, const std::string& searchText) {
  std::vector<Node*> folders{&tree.Root()};
  std::vector<std::string> folderPaths{MemoryTree::RootPath()};
  const int nodes = in.ConsumeIntegralInRange<int>(0, 40);
  for (int i = 0; i < nodes && in.remaining_bytes() > 0; ++i) {
    Node& parent = *folders[in.ConsumeIntegralInRange<size_t>(0, folders.size() - 1)];
    std::string name = RandomName(in);
    // Names are unique in a folder, whatever their letter case.
    auto sameName = [&](const auto& child) {
      // A name without wildcards as a mask matches only itself, in any case.
      return korvane::test::MaskMatches(child->Name, name);
    };
    if (std::any_of(parent.Children.begin(), parent.Children.end(), sameName)) continue;
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
      Node& folder = MemoryTree::AddFolder(parent, name, RandomAttributes(in));
      const int fault = in.ConsumeIntegralInRange<int>(0, 19);
      folder.ListFails = fault == 0;
      folder.ListThrows = fault == 1;
      if (fault == 2) folder.ListStopsAfter = in.ConsumeIntegralInRange<size_t>(0, 4);
      folders.push_back(&folder);
      const size_t parentIndex =
          std::find(folders.begin(), folders.end(), &parent) - folders.begin();
      folderPaths.push_back(folderPaths[parentIndex] + name + '\\');
    } else {
      Node& file = MemoryTree::AddFile(parent, name, "", RandomAttributes(in));
      file.Bytes = RandomContents(in, searchText);
      const int fault = in.ConsumeIntegralInRange<int>(0, 19);
      file.OpenFails = fault == 0;
      file.OpenThrows = fault == 1;
      if (fault == 2 || fault == 3) {
        file.FailAt = in.ConsumeIntegralInRange<size_t>(0, file.Bytes.size() + 1);
      }
      const size_t limits[] = {MemoryTree::kNever, 1, 7, 100, 1023, 4096};
      file.ReadLimit = limits[in.ConsumeIntegralInRange<size_t>(0, std::size(limits) - 1)];
      file.DelayMicroseconds = RandomDelay(in);
    }
  }
  // Then links to folders: above them (the root, a parent, the folder itself:
  // circles a walk must not follow), beside them, or to another link.
  std::vector<std::string> targets = folderPaths;
  const int links = in.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < links && in.remaining_bytes() > 0; ++i) {
    const size_t at = in.ConsumeIntegralInRange<size_t>(0, folders.size() - 1);
    Node& parent = *folders[at];
    std::string name = RandomName(in);
    auto sameName = [&](const auto& child) {
      return korvane::test::MaskMatches(child->Name, name);
    };
    if (std::any_of(parent.Children.begin(), parent.Children.end(), sameName)) continue;
    std::string target = targets[in.ConsumeIntegralInRange<size_t>(0, targets.size() - 1)];
    // A target named with or without its trailing backslash.
    if (target.size() > MemoryTree::RootPath().size() && in.ConsumeBool()) target.pop_back();
    MemoryTree::AddLink(parent, name, target);
    targets.push_back(folderPaths[at] + name + '\\');
  }
}

// ---- The searches ----

struct Outcome {
  std::vector<Row> Rows;
  std::optional<std::string> Error;
  korvane::SearchEnd End = korvane::SearchEnd::Finished;
};

Outcome Search(MemoryTree& tree, const korvane::FolderSearchInputs& inputs,
               const korvane::CaseFolding& folding, unsigned threads, korvane::SearchLimits limits,
               size_t stopAtRow, size_t stopAtOpen) {
  korvane::StopRequest stop;
  std::atomic<size_t> opens{0};
  tree.onOpen = [&](const std::string&) {
    if (++opens == stopAtOpen) stop.Request();
  };
  korvane::test::InterruptingSink sink(stopAtRow, &stop);
  Outcome outcome;
  try {
    outcome.End = korvane::FolderSearch(tree, inputs, folding, threads, limits).Run(sink, stop);
  } catch (const std::runtime_error& error) {
    outcome.Error = error.what();
  }
  tree.onOpen = nullptr;
  outcome.Rows = std::move(sink.rows);
  const std::string leftOpen = korvane::test::LeftOpen(tree);
  if (!leftOpen.empty()) Fail(("a search left " + leftOpen).c_str());
  return outcome;
}

// Processor time as the files in flight would see it: none used (they only
// wait, more may go in flight), or more than they could use (the number
// stays at the threads).
std::chrono::nanoseconds ProcessorsWaiting() {
  return std::chrono::nanoseconds(0);
}
std::chrono::nanoseconds ProcessorsBusy() {
  static std::atomic<int64_t> seconds{0};
  return std::chrono::seconds(seconds += 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const unsigned threads =
      in.ConsumeIntegralInRange<unsigned>(2, std::min(32u, korvane::kMaxSearchThreads));
  korvane::SearchLimits limits;
  limits.FilesAhead = in.ConsumeIntegralInRange<size_t>(1, 16);
  limits.BufferedBytes = in.ConsumeIntegralInRange<size_t>(1, 8192);
  limits.ChunkBytes = in.ConsumeIntegralInRange<size_t>(1, 2048);
  limits.FilesInFlight = in.ConsumeIntegralInRange<unsigned>(1, korvane::kMostFilesInFlight);
  limits.FixedFilesInFlight = in.ConsumeBool();
  limits.ListingThreads = in.ConsumeIntegralInRange<unsigned>(1, 16);
  limits.FoldersAhead = in.ConsumeIntegralInRange<unsigned>(1, 8);
  using ProcessorClock = std::chrono::nanoseconds (*)();
  const ProcessorClock clocks[] = {nullptr, ProcessorsWaiting, ProcessorsBusy};
  limits.ProcessorTime = clocks[in.ConsumeIntegralInRange<size_t>(0, std::size(clocks) - 1)];
  const size_t never = static_cast<size_t>(-1);
  size_t stopAtRow = never, stopAtOpen = never;
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 1:
      stopAtRow = in.ConsumeIntegralInRange<size_t>(0, 300);
      break;
    case 2:
      stopAtOpen = in.ConsumeIntegralInRange<size_t>(1, 30);
      break;
    default:
      break;
  }
  const bool shiftJis = in.ConsumeBool();
  korvane::FolderSearchInputs inputs;
  inputs.StartFolder = MemoryTree::RootPath();
  inputs.CaseSensitive = in.ConsumeBool();
  inputs.IncludeSubfolders = in.ConsumeIntegralInRange<int>(0, 3) != 0;
  inputs.Mask = kMasks[in.ConsumeIntegralInRange<size_t>(0, std::size(kMasks) - 1)];
  inputs.SearchText = in.ConsumeRandomLengthString(6);
  if (inputs.SearchText.find('\0') != std::string::npos) inputs.SearchText = "hit";

  MemoryTree tree;
  BuildTree(in, tree, inputs.SearchText);
  const korvane::test::Folding& folding =
      shiftJis ? korvane::test::CodePage932() : korvane::test::Ascii();

  // The plain walk and scan of the tree, before any search has touched it.
  const ReferenceRows expected = ReferenceSearch(tree, inputs, folding.reference).Run();
  const Outcome one = Search(tree, inputs, folding.engine, 1, limits, never, never);
  if (one.Error != expected.Error || !expected.Matches(one.Rows)) {
    std::fprintf(stderr, "one thread: error [%s], expected [%s]\n",
                 one.Error.value_or("none").c_str(), expected.Error.value_or("none").c_str());
    PrintRows("one thread", one.Rows);
    for (const ReferenceRows::File& file : expected.Files) {
      PrintRows(file.MayEndEarly ? "expected (may end early)" : "expected", file.Rows);
    }
    Fail("one thread's rows are not the plain walk's and scan's");
  }

  const Outcome many = Search(tree, inputs, folding.engine, threads, limits, never, never);
  if (many.Rows != one.Rows || many.Error != one.Error) {
    std::fprintf(stderr, "%u threads, %zu files ahead, %zu bytes, chunks of %zu, %s%u in flight\n",
                 threads, limits.FilesAhead, limits.BufferedBytes, limits.ChunkBytes,
                 limits.FixedFilesInFlight ? "" : "up to ", limits.FilesInFlight);
    PrintRows("one thread", one.Rows);
    PrintRows("several threads", many.Rows);
    Fail("several threads' rows differ from one thread's");
  }

  if (stopAtRow != never || stopAtOpen != never) {
    const Outcome stopped =
        Search(tree, inputs, folding.engine, threads, limits, stopAtRow, stopAtOpen);
    const std::string notFirstRows = korvane::test::NotTheFirstRowsOf(stopped.Rows, one.Rows);
    // An error seen before the stop arrives as it would have without it.
    const bool errorInPlace =
        !stopped.Error || (stopped.Error == one.Error && stopped.Rows == one.Rows);
    if (!notFirstRows.empty() || !errorInPlace) {
      std::fprintf(stderr, "%u threads, stopped at row %zu or open %zu: %s\n", threads, stopAtRow,
                   stopAtOpen, notFirstRows.c_str());
      PrintRows("one thread", one.Rows);
      PrintRows("stopped", stopped.Rows);
      Fail("a stopped search's rows are not a first part of the full rows");
    }
    if (stopAtRow < one.Rows.size() && !stopped.Error &&
        stopped.End != korvane::SearchEnd::Stopped) {
      Fail("a search stopped by its sink says it finished");
    }
  }
  return 0;
}
