// Appends a million rows to the real result list, as a search run that finds
// a million lines does, and reports the time per row and the memory it takes;
// then pages through the list and jumps about in it, painting every time, and
// reports the time per page. Runs under Wine or Windows: scripts/bench-list.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/SrchFrmF.h"
#include "platform/Platform.h"
#include "ui/Application.h"

namespace {

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double MemoryMiB(bool peak) {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) /
         1048576.0;
}

// Handles every pending message as the application's loop does.
void ProcessMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    korvane::ui::Application.HandleMessage(message);
  }
}

// Pages down `pages` times from the top, then jumps `jumps` times to rows
// spread over the whole list, painting the list after each step: the time per
// step in milliseconds.
struct ScrollTimes {
  double perPage;
  double perJump;
};

ScrollTimes Scroll(HWND list, int rows, int pages, int jumps) {
  SendMessageA(list, LVM_ENSUREVISIBLE, 0, FALSE);
  UpdateWindow(list);
  const double start = Seconds();
  for (int page = 0; page < pages; ++page) {
    SendMessageA(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(list);
  }
  const double paged = Seconds();
  for (int jump = 0; jump < jumps; ++jump) {
    // A fixed stride through the rows, so that before and after visit the same ones.
    const int row = static_cast<int>((static_cast<long long>(jump) * 7919 * 127) % rows);
    SendMessageA(list, LVM_ENSUREVISIBLE, row, FALSE);
    UpdateWindow(list);
  }
  const double jumped = Seconds();
  return {(paged - start) * 1e3 / pages, (jumped - paged) * 1e3 / jumps};
}

}  // namespace

int main(int argc, char** argv) {
  using korvane::ui::Application;
  const int kRows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int kFilesPerPump = argc > 2 ? std::atoi(argv[2]) : 1;
  constexpr int kRowsPerFile = 50;
  Application.Initialize();
  Application.SetTitle("Korvane Grep");
  korvane::TForm1 form;
  form.Show(SW_SHOWNORMAL);
  // Every row holds the search text: each cell painted is a marked one.
  const korvane::Matcher searchText("VALUE", false, korvane::AnsiCaseFolding());
  form.MarkMatchesOf(searchText);
  ProcessMessages();
  const double memoryBefore = MemoryMiB(false);

  // As in a search run: the window is disabled while rows come in.
  EnableWindow(form.Handle(), FALSE);
  const double start = Seconds();
  std::string path;
  for (int row = 0; row < kRows; ++row) {
    if (row % kRowsPerFile == 0) {
      path = "C:\\work\\project\\src\\module" + std::to_string(row / kRowsPerFile) + "\\source.cpp";
    }
    form.ListView1->Items().Add(path, std::to_string(row % kRowsPerFile + 1),
                                "    const int value = compute(index, limit); // a typical line");
    // A run processes messages once per folder entry; here once per file.
    if (row % (kRowsPerFile * kFilesPerPump) == 0) ProcessMessages();
  }
  const double appended = Seconds();
  EnableWindow(form.Handle(), TRUE);
  ProcessMessages();
  SendMessageA(form.ListView1->Handle(), LVM_ENSUREVISIBLE, kRows - 1, FALSE);
  UpdateWindow(form.ListView1->Handle());
  const double shown = Seconds();
  const double memoryAfter = MemoryMiB(false);
  constexpr int kPages = 2000;
  constexpr int kJumps = 1000;
  const ScrollTimes scroll = Scroll(form.ListView1->Handle(), kRows, kPages, kJumps);

  std::printf("rows appended:             %d (%d files of %d rows)\n", kRows, kRows / kRowsPerFile,
              kRowsPerFile);
  std::printf("append, with message processing per file: %.3f s, %.0f ns per row\n",
              appended - start, (appended - start) * 1e9 / kRows);
  std::printf("count update, scroll to the last row, paint: %.3f s\n", shown - appended);
  std::printf("rows in the control:       %ld\n",
              static_cast<long>(SendMessageA(form.ListView1->Handle(), LVM_GETITEMCOUNT, 0, 0)));
  std::printf("working set: %.1f MiB before, %.1f MiB after (%.1f bytes per row), peak %.1f MiB\n",
              memoryBefore, memoryAfter, (memoryAfter - memoryBefore) * 1048576.0 / kRows,
              MemoryMiB(true));
  std::printf("page down and paint:       %.3f ms per page (%d pages)\n", scroll.perPage, kPages);
  std::printf("jump to a row and paint:   %.3f ms per jump (%d jumps)\n", scroll.perJump, kJumps);
  return 0;
}
