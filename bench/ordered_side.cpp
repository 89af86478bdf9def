// How many files a second the ordered side of the parallel search passes on
// its own: a tree of empty files held in memory (tests/support/MemoryTree.h),
// so that no file system call costs anything and what is measured is the
// walk, the hand-on to the workers, their scans of nothing and the delivery
// in order.
//
//   ordered_side [FOLDERS [FILES]]   (default 2,000 folders of 100 files)
//
// Prints, for each number of threads, the best of five runs in files a
// second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/codepage/CaseFolding.h"
#include "engine/search/FolderSearch.h"
#include "support/MemoryTree.h"
#include "support/RecordingSink.h"

int main(int argc, char** argv) {
  using korvane::test::MemoryTree;
  const int folders = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int files = argc > 2 ? std::atoi(argv[2]) : 100;
  MemoryTree tree;
  for (int d = 0; d < folders; ++d) {
    MemoryTree::Node& folder = MemoryTree::AddFolder(tree.Root(), "d" + std::to_string(d));
    for (int f = 0; f < files; ++f) MemoryTree::AddFile(folder, "f" + std::to_string(f), "");
  }
  const korvane::CaseFolding folding = korvane::CaseFolding::AsciiLetters();
  const korvane::FolderSearchInputs inputs{MemoryTree::RootPath(), "*.*", "zzz", false, true};
  const double total = static_cast<double>(folders) * files;
  std::printf("%d folders of %d empty files in memory\nthreads  files/s (best of 5)\n", folders,
              files);
  for (const unsigned threads : {1u, 2u, 4u, 8u, 16u}) {
    double best = 0;
    for (int run = 0; run < 5; ++run) {
      korvane::test::RecordingSink sink;
      const auto start = std::chrono::steady_clock::now();
      korvane::FolderSearch(tree, inputs, folding, threads).Run(sink);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      best = std::max(best, total / took.count());
    }
    std::printf("%7u  %9.0f\n", threads, best);
  }
}
