// A search run off the window's thread. While it runs, the window's thread
// stays in a message loop of its own: it answers every message, paints, takes
// the rows found so far every few tens of milliseconds, and lets no input
// through to the window (RunInput.h).
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "engine/hits/HitQueue.h"
#include "engine/search/FolderSearch.h"
#include "ui/UniqueHandle.h"

namespace korvane {

// The system services the run depends on: the program takes the real ones;
// tests put in failing ones to see how the run copes.
struct RunServices {
  using WaitFunction = DWORD(WINAPI*)(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                      DWORD wakeMask, DWORD flags);
  WaitFunction wait = MsgWaitForMultipleObjectsEx;
  std::thread (*startThread)(std::function<void()> body) = [](std::function<void()> body) {
    return std::thread(std::move(body));
  };
};

class BackgroundSearch {
 public:
  // How often the rows found are handed to the window, at the least.
  static constexpr DWORD kRowInterval = 30;  // milliseconds

  // Throws an error with a message of the program's own when the search
  // cannot be set up.
  BackgroundSearch(FileSystem& fileSystem, FolderSearchInputs inputs, const CaseFolding& folding,
                   unsigned threads, RunServices services = {});
  // Stops a search still running and waits for its thread.
  ~BackgroundSearch();
  BackgroundSearch(const BackgroundSearch&) = delete;
  BackgroundSearch& operator=(const BackgroundSearch&) = delete;

  // Runs the search to its end, processing the thread's messages meanwhile
  // (input to `window` and its controls is refused) and handing the rows
  // found to `addRows` in order, a chunk at a time. Rethrows an error of the
  // search once its thread has ended; a thread that cannot be started (here
  // or within the search) is reported with the program's own message.
  SearchEnd Run(HWND window, const std::function<void(const HitChunk&)>& addRows);

  // The search text as the search prepared it.
  const Matcher& SearchText() const { return search_.SearchText(); }

  // From a handler during Run: the search ends soon, Run then returns.
  void RequestStop();
  // Ends the search thread before returning (the process may end right after).
  void StopAndWait();

 private:
  void ProcessMessagesWithoutInput(HWND window);
  void Join();

  RunServices services_;
  FolderSearch search_;
  StopRequest stop_;
  HitQueue rows_{stop_};
  ui::OwnedKernelHandle finished_;  // an event, set when the search thread is done
  std::atomic<bool> done_{false};   // set just before finished_, read if waiting fails
  std::thread thread_;
  SearchEnd end_ = SearchEnd::Finished;
  std::exception_ptr error_;
  bool quitSeen_ = false;
};

}  // namespace korvane
