// The result list with a million rows: how long a key typed into the list
// takes to find its row, and what copying every row costs in time and memory.
// Figures are printed; the checks are on what the keystroke and the copy do.
// Japanese texts are written as their code page 932 bytes, with the text
// above them.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/SrchFrmF.h"
#include "ui/Screen.h"

namespace korvane {
namespace {

using test::Pump;

double Milliseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class ResultListFigures : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }

  // A million rows as a search finds them: `rowsPerFile` rows per file.
  void FillMillionRows(int rowsPerFile) {
    form_->ListView1->Items().Clear();
    std::string path;
    for (int row = 0; row < kRows; ++row) {
      if (row % rowsPerFile == 0) {
        path =
            "C:\\work\\project\\src\\module" + std::to_string(row / rowsPerFile) + "\\source.cpp";
      }
      form_->ListView1->Items().Add(path, std::to_string(row % rowsPerFile + 1),
                                    "    const int value = compute(index, limit); // a line");
    }
    Pump();
    ASSERT_EQ(test::ListCount(form_->ListView1->Handle()), kRows);
  }

  int Selected() const {
    return static_cast<int>(SendMessageA(form_->ListView1->Handle(), LVM_GETNEXTITEM,
                                         static_cast<WPARAM>(-1), LVNI_SELECTED));
  }

  void SelectRow(int row) {
    LVITEMA item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(form_->ListView1->Handle(), LVM_SETITEMSTATE, row,
                 reinterpret_cast<LPARAM>(&item));
  }

  // The median time of one key, each pressed as a search of its own (after
  // the list's pause between typed keys), from row `from`.
  double PressKey(UINT message, wchar_t key, int from) {
    const HWND list = form_->ListView1->Handle();
    SetFocus(list);
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
      SelectRow(from);
      Sleep(1100);  // longer than the list's pause that ends a typed text
      const double start = Milliseconds();
      SendMessageW(list, message, key, 1);
      times.push_back(Milliseconds() - start);
    }
    return Median(times);
  }

  // The time of the search alone: the list's question for a typed text, as
  // it asks it, answered by the window.
  double FindAlone(const char* text, int from) {
    const HWND list = form_->ListView1->Handle();
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
      NMLVFINDITEMA find{};
      find.hdr.hwndFrom = list;
      find.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
      find.hdr.code = LVN_ODFINDITEMA;
      find.iStart = from;
      find.lvfi.flags = LVFI_PARTIAL | LVFI_WRAP;
      find.lvfi.psz = text;
      const double start = Milliseconds();
      SendMessageA(GetParent(list), WM_NOTIFY, find.hdr.idFrom, reinterpret_cast<LPARAM>(&find));
      times.push_back(Milliseconds() - start);
    }
    return Median(times);
  }

  static constexpr int kRows = 1000000;
};

TEST_F(ResultListFigures, KeystrokeInAMillionRows) {
  struct Shape {
    const char* name;
    int rowsPerFile;
  };
  for (const Shape shape : {Shape{"50 rows per file", 50}, Shape{"one row per file", 1}}) {
    FillMillionRows(shape.rowsPerFile);
    struct Key {
      const char* name;
      UINT message;
      wchar_t key;
      const char* text;  // as the list asks for it; nullptr: no typed text
      int expected;      // the row selected afterwards
    };
    // "表" (a kanji)
    const Key keys[] = {
        {"typed 'c', the next row", WM_CHAR, L'c', "c", 1},
        {"typed '#', no row (every file compared)", WM_CHAR, L'#', "#", 0},
        {"typed a kanji, no row (every file compared)", WM_CHAR, L'\u8868', "\x95\x5c", 0},
        {"arrow down, for comparison: the control's own selection", WM_KEYDOWN, VK_DOWN, nullptr,
         1},
    };
    for (const Key& key : keys) {
      const double ms = PressKey(key.message, key.key, 0);
      EXPECT_EQ(Selected(), key.expected) << shape.name << ", " << key.name;
      std::printf("[ figure   ] a million rows, %s: %s: key %.1f ms", shape.name, key.name, ms);
      if (key.text) std::printf(", the search in it %.2f ms", FindAlone(key.text, 1));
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

// Copying every row of a million: the whole text lands on the clipboard, its
// first and last lines as the list shows them; a Unicode reader gets as
// many lines. Time and memory are printed.
TEST_F(ResultListFigures, CopyAllOfAMillionRows) {
  FillMillionRows(50);
  const ui::TListItems& items = form_->ListView1->Items();
  const size_t size = items.TextSize(0, items.Count(), "\r\n");
  const Memory before = MemoryNow();
  const double start = Milliseconds();
  form_->CopyAllRowsItemClick();
  const double copied = Milliseconds() - start;
  const Memory after = MemoryNow();

  const double readStart = Milliseconds();
  const std::string text = test::ClipboardBytes();
  const double read = Milliseconds() - readStart;
  ASSERT_EQ(text.size(), size);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "C:\\work\\project\\src\\module0\\source.cpp\t1\t"
            "    const int value = compute(index, limit); // a line\r\n");
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
            "C:\\work\\project\\src\\module19999\\source.cpp\t50\t"
            "    const int value = compute(index, limit); // a line\r\n");
  const double wideStart = Milliseconds();
  const std::wstring wide = test::ClipboardWide();
  const double wideRead = Milliseconds() - wideStart;
  EXPECT_EQ(std::count(wide.begin(), wide.end(), L'\n'), kRows);

  std::printf("[ figure   ] copy all of a million rows (%.1f MiB of text): %.0f ms\n",
              static_cast<double>(size) / 1048576.0, copied);
  std::printf(
      "[ figure   ] private memory %.1f MiB before, %.1f MiB after (peak %.1f -> %.1f MiB);"
      " working set %.1f -> %.1f MiB\n",
      before.privateMiB, after.privateMiB, before.peakPrivateMiB, after.peakPrivateMiB,
      before.workingSetMiB, after.workingSetMiB);
  std::printf("[ figure   ] a reader takes it back: CF_TEXT %.0f ms, CF_UNICODETEXT %.0f ms\n",
              read, wideRead);
  EXPECT_EQ(ui::Screen.Cursor(), ui::crDefault);
}

}  // namespace
}  // namespace korvane
