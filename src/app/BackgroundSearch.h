// A search run off the window's thread. While it runs, the window's thread
// stays in a message loop of its own: it answers every message, paints, takes
// the rows ready from the search's ordered hand-off as they come (a few tens
// of milliseconds of them at a time), and lets no input through to the window
// (RunInput.h). A window slower than the search holds the search back: the
// hand-off is bounded.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <thread>

#include "engine/search/FolderSearch.h"
#include "ui/OwnedHandles.h"

namespace korvane {

// The system services the run depends on: the program takes the real ones;
// tests put in failing ones to see how the run copes.
struct RunServices {
  using WaitFunction = DWORD(WINAPI*)(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                      DWORD wakeMask, DWORD flags);
  WaitFunction wait = MsgWaitForMultipleObjectsEx;
  // Starts each of the search's threads.
  std::thread (*startThread)(std::function<void()> body) = [](std::function<void()> body) {
    return std::thread(std::move(body));
  };
};

class BackgroundSearch {
 public:
  // How often the rows found are handed to the window, at the least, and
  // for how long at most before its messages are seen to again.
  static constexpr DWORD kRowInterval = 30;  // milliseconds
  // Rows taken between two looks at the clock.
  static constexpr size_t kRowsAtOnce = 256;

  // Throws an error with a message of the program's own when the search
  // cannot be set up.
  BackgroundSearch(FileSystem& fileSystem, FolderSearchInputs inputs, const CaseFolding& folding,
                   unsigned threads, RunServices services = {});
  // Stops a search still running and waits for its threads.
  ~BackgroundSearch();
  BackgroundSearch(const BackgroundSearch&) = delete;
  BackgroundSearch& operator=(const BackgroundSearch&) = delete;

  // Runs the search to its end, processing the thread's messages meanwhile
  // (input to `window` and its controls is refused) and handing the rows
  // found to `addRows` in order, a chunk at a time. Rethrows an error of the
  // search once its threads have ended; a thread that cannot be started is
  // reported with the program's own message.
  SearchEnd Run(HWND window, const std::function<void(const HitChunk&)>& addRows);

  // The search text as the search prepared it.
  const Matcher& SearchText() const { return search_.SearchText(); }

  // From a handler during Run: the search ends soon, Run then returns (at
  // once, with every row, when it has found everything already).
  void RequestStop();
  // Ends the search's threads before returning (the process may end right
  // after).
  void StopAndWait();

 private:
  void Start();
  void DeliverUntilEnded(HWND window, ChunkSink& rows);
  // Rows for a row interval at most; says how the hand-off left off.
  StartedSearch::Delivery DeliverForAWhile(ChunkSink& rows);
  void ProcessMessagesWithoutInput(HWND window);
  // However the run ends: its threads joined, a quit seen passed on.
  void EndRun();

  RunServices services_;
  FolderSearch search_;
  ui::OwnedKernelHandle ready_;  // an event, set when the hand-off has rows or its end
  bool quitSeen_ = false;
  std::unique_ptr<StartedSearch> started_;  // last: it ends first
};

}  // namespace korvane
