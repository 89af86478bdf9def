// The window while a search runs off its thread: it answers every message,
// shows rows as they are found, takes no input, and closes cleanly when asked
// to in the middle of a run. Compiled with CP932, like the program.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "ProbedRun.h"
#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/BackgroundSearch.h"
#include "app/SrchFrmF.h"
#include "engine/search/FolderSearch.h"
#include "engine/threads/KeptThreads.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::Click;
using test::kFound;
using test::kGiB;
using test::ListCount;
using test::Pump;
using test::Repeat;
using test::WriteSparseFile;

// Runs `action` once, from the first tick of a timer that finds the window
// disabled, that is from inside the run.
class DuringRun {
 public:
  DuringRun(HWND window, std::function<void()> action) {
    window_ = window;
    action_ = std::move(action);
    done_ = false;
    timer_ = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      if (done_ || IsWindowEnabled(window_)) return;
      done_ = true;
      action_();
    });
  }
  ~DuringRun() { KillTimer(nullptr, timer_); }
  bool Done() const { return done_; }

 private:
  static inline HWND window_;
  static inline std::function<void()> action_;
  static inline bool done_;
  UINT_PTR timer_;
};

// Waits until no thread of the window's searches runs a part of one (they
// are kept for the next search once their part has ended): every thread of
// a search has ended its work. False if that does not happen within half a
// minute.
bool WaitForTheSearchsThreads() {
  KeptThreads& threads = KeptThreads::Of(RunServices().startThread);
  for (int i = 0; i < 3000; ++i) {
    if (threads.Busy() == 0) return true;
    Sleep(10);
  }
  return false;
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// The window on its own: opened for every test.
class SearchRun : public test::ProbedWindowTest {};

// While a run reads one large file, and while it walks a folder of many
// small ones, the window answers messages and shows rows as they are found.
// (How long it takes to answer is measured by scripts/bench-window on a
// 1 GiB file and 20,000 files.)
TEST_F(SearchRun, AnswersMessagesDuringALargeFileAndAFlatFolder) {
  test::TempFolder root;
  Click(form_->SubDirCheck->Handle());  // flat walks only
  test::ProbedRun run{};
  for (int growth = 0; growth <= test::kMostGrowths && run.runMs < test::kRunLongEnough; ++growth) {
    const LONGLONG size = (kGiB / 4) << growth;
    WriteSparseFile(root, "large/one.txt", Repeat("hit\r\n", 1000), size, "\r\nlast hit\r\n");
    run = RunProbed("HIT", root.PathOf("large"), 1001);
  }
  EXPECT_TRUE(run.someRowsSeen) << "no row count between none and all during a run of " << run.runMs
                                << " ms";

  const std::string flat = root.MakeFolder("flat");
  int files = 0;
  run = {};
  for (int growth = 0; growth <= test::kMostGrowths && run.runMs < test::kRunLongEnough; ++growth) {
    const int more = files == 0 ? 2000 : files;  // doubles the folder
    test::AddFlatFiles(flat, files, files + more);
    files += more;
    run = RunProbed("HIT", flat, files / 4);
  }
  EXPECT_TRUE(run.someRowsSeen) << "no row count between none and all during a run of " << run.runMs
                                << " ms in " << files << " files";
}

TEST_F(SearchRun, NoInputReachesTheWindowDuringARun) {
  test::TempFolder root;
  WriteSparseFile(root, "one.txt", "hit\n", kGiB / 2, "\nhit\n");
  const std::string other = root.MakeFolder("other");
  const HWND edit = FindWindowExA(form_->cmbFindText->Handle(), nullptr, "Edit", nullptr);
  const bool caseFlag = form_->CaseSenseCheck->Checked();
  DuringRun inputs(form_->Handle(), [&] {
    PostMessageA(edit, WM_CHAR, 'x', 1);
    PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(form_->OKBtn->Handle(), BM_CLICK, 0, 0);
    PostMessageA(form_->btnNew->Handle(), BM_CLICK, 0, 0);
    PostMessageA(form_->CaseSenseCheck->Handle(), BM_CLICK, 0, 0);
    PostMessageA(form_->CancelBtn->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(form_->CancelBtn->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Commands as a control would send them, bypassing the queue.
    SendMessageA(form_->Handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(form_->btnNew->Handle()), BN_CLICKED),
                 reinterpret_cast<LPARAM>(form_->btnNew->Handle()));
    SendMessageA(form_->Handle(), WM_COMMAND, IDCANCEL, 0);
    // A folder dropped from the shell.
    const size_t size = sizeof(DROPFILES) + other.size() + 2;
    const HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), other.c_str(), other.size() + 1);
    GlobalUnlock(memory);
    PostMessageA(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  });
  EXPECT_FALSE(Search("hit", root.Path()).seen);
  ASSERT_TRUE(inputs.Done());
  ASSERT_TRUE(IsWindow(form_->Handle()));
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
  EXPECT_EQ(form_->cmbFindText->Text(), "hit");
  EXPECT_EQ(form_->cmbDir->Text(), root.Path());
  EXPECT_EQ(form_->CaseSenseCheck->Checked(), caseFlag);
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 2);
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "2" + kFound);
  // One run, one history entry.
  EXPECT_EQ(form_->cmbDir->Items().Count(), 1);
}

// The history takes the texts the run was started with, read once with the
// rest of its inputs: not what another program wrote into the boxes meanwhile.
TEST_F(SearchRun, TheHistoryKeepsTheTextsTheRunBeganWith) {
  test::TempFolder root;
  WriteSparseFile(root, "one.txt", "hit\n", kGiB / 2, "\nhit\n");
  DuringRun writes(form_->Handle(), [&] {
    for (const HWND box : {form_->cmbFindText->Handle(), form_->cmbDir->Handle()}) {
      SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("written meanwhile"));
    }
  });
  EXPECT_FALSE(Search("hit", root.Path()).seen);
  ASSERT_TRUE(writes.Done());
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 2);
  ASSERT_EQ(form_->cmbFindText->Items().Count(), 1);
  EXPECT_EQ(form_->cmbFindText->Items().Strings(0), "hit");
  ASSERT_EQ(form_->cmbDir->Items().Count(), 1);
  EXPECT_EQ(form_->cmbDir->Items().Strings(0), root.Path());
}

TEST_F(SearchRun, CloseRequestDuringARunStopsItThenCloses) {
  struct Case {
    const char* name;
    std::function<void(HWND)> request;
  };
  const Case cases[] = {
      {"WM_CLOSE from another program", [](HWND w) { PostMessageA(w, WM_CLOSE, 0, 0); }},
      {"the session ends",
       [](HWND w) {
         SendMessageA(w, WM_QUERYENDSESSION, 0, 0);
         SendMessageA(w, WM_ENDSESSION, TRUE, 0);
       }},
  };
  for (const Case& c : cases) {
    if (!form_) OpenWindow();
    test::TempFolder root;
    const std::string huge = WriteSparseFile(root, "one.txt", "hit\n", 4 * kGiB, "\nhit\n");
    bool fileClosed = false;
    DuringRun request(form_->Handle(), [&] {
      c.request(form_->Handle());
      if (std::string(c.name) == "the session ends") {
        // The process may end now: the search must have let go of the file.
        const HANDLE file = CreateFileA(huge.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        fileClosed = file != INVALID_HANDLE_VALUE;
        if (fileClosed) CloseHandle(file);
      } else {
        fileClosed = true;
      }
    });
    const HWND window = form_->Handle();
    const DWORD start = GetTickCount();
    FillIn("hit", root.Path());
    ClickStart();
    const DWORD elapsed = GetTickCount() - start;
    Pump();
    EXPECT_TRUE(request.Done()) << c.name;
    EXPECT_TRUE(fileClosed) << c.name;
    EXPECT_FALSE(IsWindow(window)) << c.name;
    // Stopped, not run to its end: the last line of 4 GiB was never reached.
    EXPECT_LT(form_->ListView1->Items().Count(), 2u) << c.name << " " << elapsed << " ms";
    // A run cut short writes no history.
    EXPECT_EQ(GetFileAttributesA(test::BesideExecutable("holder.rrk").c_str()),
              INVALID_FILE_ATTRIBUTES);
    form_.reset();
  }
}

// A close request that comes once the search has walked everything, while
// the window still waits for the run to end, closes the window after the run
// has done all a complete run does; an error on that way (the history cannot
// be written) is shown, and the window still closes.
TEST_F(SearchRun, CloseRequestAfterTheWalkKeepsTheCompleteRun) {
  struct Case {
    const char* name;
    bool historyWritable;
  };
  const Case cases[] = {{"history writable", true}, {"history cannot be written", false}};
  for (const Case& c : cases) {
    if (!form_) OpenWindow();
    test::TempFolder root;
    // Long enough for a timer tick inside the run.
    WriteSparseFile(root, "one.txt", "hit\n", kGiB / 8, "\nhit\n");
    const std::string texts = test::BesideExecutable("str.rrk");
    if (!c.historyWritable) CreateDirectoryA(texts.c_str(), nullptr);
    bool searchEnded = false;
    DuringRun request(form_->Handle(), [&] {
      searchEnded = WaitForTheSearchsThreads();
      SendMessageA(form_->Handle(), WM_CLOSE, 0, 0);
    });
    const HWND window = form_->Handle();
    const test::DialogSeen error = test::AnswerDialog([&] {
      FillIn("hit", root.Path());
      ClickStart();
      Pump();
    });
    EXPECT_TRUE(request.Done()) << c.name;
    EXPECT_TRUE(searchEnded) << c.name;
    EXPECT_FALSE(IsWindow(window)) << c.name;
    EXPECT_EQ(form_->ListView1->Items().Count(), 2u) << c.name;
    EXPECT_EQ(error.seen, !c.historyWritable) << c.name;
    if (c.historyWritable) {
      EXPECT_EQ(ReadBytes(texts), "hit\r\n") << c.name;
      EXPECT_EQ(ReadBytes(test::BesideExecutable("holder.rrk")), root.Path() + "\r\n") << c.name;
    }
    form_.reset();
    test::RemoveHistoryFiles();
  }
}

// The window's search is always the threaded one (BackgroundSearch starts
// FolderSearch::Start with a thread for each usable processor), and that
// search lists the folders ahead of its walk on one processor too.
TEST(WindowSearch, ListsFoldersAheadOnAnyNumberOfProcessors) {
  for (const unsigned processors : {1u, 2u, 4u, 64u}) {
    const unsigned threads = DefaultSearchThreads(processors);
    EXPECT_GE(threads, 1u) << processors;
    EXPECT_GE(ListingThreads(threads, SearchLimits{}), 1u) << processors;
  }
}

// A wait that fails every time: the run still ends with every row, at the
// pace of the rows rather than spinning.
TEST_F(SearchRun, WaitThatFailsDoesNotSpin) {
  test::TempFolder root;
  WriteSparseFile(root, "one.txt", "hit\n", kGiB / 8, "\nhit\n");
  root.WriteFile("two.txt", "hit\nhit\n");
  static std::atomic<int> waits;
  waits = 0;
  RunServices failing;
  failing.wait = [](DWORD, const HANDLE*, DWORD, DWORD, DWORD) -> DWORD {
    ++waits;
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  };
  const std::unique_ptr<FileSystem> files = CreateFileSystem();
  BackgroundSearch search(*files, FolderSearchInputs{root.Path(), "*.*", "hit", false, true},
                          AnsiCaseFolding(), 2, failing);
  size_t rows = 0;
  const DWORD start = GetTickCount();
  const SearchEnd end =
      search.Run(form_->Handle(), [&](const HitChunk& found) { rows += found.Count(); });
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_EQ(end, SearchEnd::Finished);
  EXPECT_EQ(rows, 4u);
  std::printf("[ figure   ] failing wait: %d waits in a run of %lu ms\n", waits.load(),
              static_cast<unsigned long>(elapsed));
  // Each failed wait is followed by a pause of a row interval; a spinning
  // loop would wait millions of times.
  EXPECT_GE(waits, 1);
  EXPECT_LE(waits, static_cast<int>(elapsed / (BackgroundSearch::kRowInterval / 2)) + 2);
}

}  // namespace
}  // namespace korvane
