// The figures of the real window under Wine (scripts/bench-window): how long
// the window leaves a message unanswered while a search reads a 1 GiB file
// and walks a flat folder of 20,000 files, and, with a million rows in the
// result list, the time of a key typed into it and the time and memory of a
// copy of every row. What these runs do is checked by the window tests on
// smaller trees (SearchRunTest, ManyRowsTest); here each run is checked the
// same way, and its figures are printed.
#include <windows.h>

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ManyRows.h"
#include "ProbedRun.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::Milliseconds;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Named as the window test was before these figures left it, so that
// scripts/bench-parallel's filter picks the same run from older builds.
class SearchRun : public test::ProbedWindowTest {
 protected:
  void Measure(const char* what, const std::string& text, const std::string& folder,
               int expectedRows) {
    const test::ProbedRun run = RunProbed(text, folder, expectedRows);
    std::printf("[ figure   ] %s: run %lu ms, %d messages answered, longest wait %.1f ms\n", what,
                run.runMs, run.answered, run.longestWaitMs);
    RecordProperty(std::string(what) + " longest wait ms", static_cast<int>(run.longestWaitMs));
  }
};

TEST_F(SearchRun, AnswersItsMessagesDuringAHugeFileAndAFlatFolder) {
  test::TempFolder root;
  test::WriteSparseFile(root, "huge/one.txt", test::Repeat("hit\r\n", 1000), test::kGiB,
                        "\r\nlast hit\r\n");
  test::Click(form_->SubDirCheck->Handle());  // flat walks only
  Measure("1 GiB file, case-blind", "HIT", root.PathOf("huge"), 1001);

  const DWORD making = GetTickCount();
  const std::string flat = test::MakeFlatFolder(root, "flat", 20000);
  std::printf("[ figure   ] 20,000 files made in %lu ms\n", GetTickCount() - making);
  Measure("20,000 files in one folder", "HIT", flat, 5000);
}

constexpr int kMillion = 1000000;

class ResultListFigures : public test::ManyRowsTest {};

TEST_F(ResultListFigures, KeystrokeInAMillionRows) {
  for (const test::RowsShape& shape : test::RowsShapes()) {
    FillRows(kMillion, shape.rowsPerFile);
    for (const test::ListKey& key : test::ListKeys()) {
      std::vector<double> keys, finds;
      for (int round = 0; round < 5; ++round) {
        keys.push_back(PressKey(key, 0));
        EXPECT_EQ(Selected(), key.expected) << shape.name << ", " << key.name;
        if (key.text) finds.push_back(FindAlone(key.text, 1));
      }
      std::printf("[ figure   ] a million rows, %s: %s: key %.1f ms", shape.name, key.name,
                  Median(keys));
      if (key.text) std::printf(", the search in it %.2f ms", Median(finds));
      std::printf(" (medians of 5)\n");
    }
  }
}

struct Memory {
  double privateMiB, peakPrivateMiB, workingSetMiB;
};

Memory MemoryNow() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  constexpr double kMiB = 1048576.0;
  return {static_cast<double>(counters.PrivateUsage) / kMiB,
          static_cast<double>(counters.PeakPagefileUsage) / kMiB,
          static_cast<double>(counters.WorkingSetSize) / kMiB};
}

TEST_F(ResultListFigures, CopyAllOfAMillionRows) {
  FillRows(kMillion, 50);
  const ui::TListItems& items = form_->ListView1->Items();
  const size_t size = items.TextSize(0, items.Count(), "\r\n");
  const Memory before = MemoryNow();
  const double copied = CopyAll();
  const Memory after = MemoryNow();

  const double readStart = Milliseconds();
  const std::string text = test::ClipboardBytes();
  const double read = Milliseconds() - readStart;
  const double wideStart = Milliseconds();
  const std::wstring wide = test::ClipboardWide();
  const double wideRead = Milliseconds() - wideStart;
  CheckCopy(kMillion, 50, text, wide);

  std::printf("[ figure   ] copy all of a million rows (%.1f MiB of text): %.0f ms\n",
              static_cast<double>(size) / 1048576.0, copied);
  std::printf(
      "[ figure   ] private memory %.1f MiB before, %.1f MiB after (peak %.1f -> %.1f MiB);"
      " working set %.1f -> %.1f MiB\n",
      before.privateMiB, after.privateMiB, before.peakPrivateMiB, after.peakPrivateMiB,
      before.workingSetMiB, after.workingSetMiB);
  std::printf("[ figure   ] a reader takes it back: CF_TEXT %.0f ms, CF_UNICODETEXT %.0f ms\n",
              read, wideRead);
}

}  // namespace
}  // namespace korvane
