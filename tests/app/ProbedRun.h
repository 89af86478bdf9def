// A search run of the real window watched from another thread: a message is
// sent to the window every few milliseconds while the run goes on, and the
// probe keeps how many were answered, the longest wait and the row counts
// seen meanwhile. The window tests check what the run does; the window
// benchmark (bench/window_figures.cpp) prints its figures on bigger trees.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "support/TempFolder.h"

namespace korvane::test {

constexpr LONGLONG kGiB = 1LL << 30;

// `head`, then a hole up to `size` bytes (read as NUL bytes, stored as
// nothing), then `tail`. A line of the tail is found only after a line feed:
// the NUL bytes before it cut the text of its piece.
inline std::string WriteSparseFile(const TempFolder& root, const std::string& name,
                                   const std::string& head, LONGLONG size,
                                   const std::string& tail) {
  const std::string path = root.WriteFile(name, "");
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, head.data(), static_cast<DWORD>(head.size()), &written, nullptr);
  LARGE_INTEGER at;
  at.QuadPart = size - static_cast<LONGLONG>(tail.size());
  SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  WriteFile(file, tail.data(), static_cast<DWORD>(tail.size()), &written, nullptr);
  CloseHandle(file);
  return path;
}

inline std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Files f`from`.txt up to f`to - 1`.txt in `folder`, every fourth of which
// holds one hit; made straight through the system, the quickest way to make
// many files here.
inline void AddFlatFiles(const std::string& folder, int from, int to) {
  for (int i = from; i < to; ++i) {
    const std::string path = folder + "\\f" + std::to_string(i) + ".txt";
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    if (file == INVALID_HANDLE_VALUE) break;
    const char* text = i % 4 == 0 ? "a hit\r\n" : "none\r\n";
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
  }
}

// A folder `name` of `count` such files. Returns the folder's path.
inline std::string MakeFlatFolder(const TempFolder& root, const std::string& name, int count) {
  const std::string flat = root.MakeFolder(name);
  AddFlatFiles(flat, 0, count);
  return flat;
}

// Sends the window a message every few milliseconds from another thread and
// keeps the longest wait for an answer while the window is disabled, and the
// largest row count seen meanwhile.
class Probe {
 public:
  Probe(HWND window, HWND list) {
    thread_ = std::thread([this, window, list] {
      LARGE_INTEGER frequency;
      QueryPerformanceFrequency(&frequency);
      while (!stop_) {
        LARGE_INTEGER before, after;
        const bool busy = !IsWindowEnabled(window);
        QueryPerformanceCounter(&before);
        DWORD_PTR rows = 0;
        SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 30000, &rows);
        QueryPerformanceCounter(&after);
        if (busy && !IsWindowEnabled(window)) {
          const double ms = (after.QuadPart - before.QuadPart) * 1000.0 / frequency.QuadPart;
          longest_ = std::max(longest_.load(), ms);
          ++answered_;
          rowsSeen_.push_back(static_cast<int>(rows));
        }
        Sleep(5);
      }
      ended_ = true;
    });
  }
  ~Probe() { Stop(); }
  // Called on the window's thread. The probe may be waiting for the list's
  // answer right then: its sent messages are answered until it has ended,
  // or each would wait for the other until the probe's timeout.
  void Stop() {
    stop_ = true;
    while (thread_.joinable() && !ended_) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
      MSG message;
      PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    if (thread_.joinable()) thread_.join();
  }
  double Longest() const { return longest_; }
  int Answered() const { return answered_; }
  const std::vector<int>& RowsSeen() const { return rowsSeen_; }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::atomic<double> longest_{0};
  std::atomic<int> answered_{0};
  std::vector<int> rowsSeen_;  // read after Stop
};

// What the probe saw of one run.
struct ProbedRun {
  DWORD runMs;
  int answered;
  double longestWaitMs;
  bool someRowsSeen;  // a row count between none and all, during the run
};

class ProbedWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }

  // Runs a search with the probe on and checks what the run does: it ends
  // without a message box and with `expectedRows` rows, and the window
  // answers messages meanwhile. Whether rows showed while it went on is
  // returned: the window tells the list its new rows only every so often
  // during a run, so a short run may show them all at its end.
  ProbedRun RunProbed(const std::string& text, const std::string& folder, int expectedRows) {
    SCOPED_TRACE("a run in " + folder);
    FillIn(text, folder);
    Probe probe(form_->Handle(), form_->ListView1->Handle());
    const DWORD start = GetTickCount();
    const DialogSeen dialog = AnswerDialog([&] { ClickStart(); });
    const DWORD elapsed = GetTickCount() - start;
    probe.Stop();
    EXPECT_FALSE(dialog.seen);
    EXPECT_EQ(ListCount(form_->ListView1->Handle()), expectedRows);
    EXPECT_EQ(form_->StatusBar1->SimpleText(), std::to_string(expectedRows) + kFound);
    EXPECT_GT(probe.Answered(), 0);
    const auto& seen = probe.RowsSeen();
    const bool someRowsSeen = std::any_of(
        seen.begin(), seen.end(), [&](int rows) { return rows > 0 && rows < expectedRows; });
    return {elapsed, probe.Answered(), probe.Longest(), someRowsSeen};
  }
};

}  // namespace korvane::test
