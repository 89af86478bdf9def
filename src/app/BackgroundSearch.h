// A search run off the window's thread. While it runs, the window's thread
// stays in a message loop of its own: it answers every message, paints, takes
// the rows found so far every few tens of milliseconds, and lets no keyboard,
// mouse or drop input through to the window.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <thread>

#include "engine/FolderSearch.h"
#include "engine/HitQueue.h"

namespace korvane {

class BackgroundSearch {
 public:
  // How often the rows found are handed to the window, at the least.
  static constexpr DWORD kRowInterval = 30;  // milliseconds

  BackgroundSearch(FileSystem& fileSystem, FolderSearchInputs inputs, const CaseFolding& folding,
                   unsigned threads);
  // Stops a search still running and waits for its thread.
  ~BackgroundSearch();
  BackgroundSearch(const BackgroundSearch&) = delete;
  BackgroundSearch& operator=(const BackgroundSearch&) = delete;

  // Runs the search to its end, processing the thread's messages meanwhile
  // (input to `window` and its controls is dropped) and handing the rows found
  // to `addRows` in order. Rethrows an error of the search once its thread has
  // ended.
  SearchEnd Run(HWND window, const std::function<void(const HitChunk&)>& addRows);

  // From a handler during Run: the search ends soon, Run then returns.
  void RequestStop();
  // Ends the search thread before returning (the process may end right after).
  void StopAndWait();

 private:
  void ProcessMessagesWithoutInput(HWND window);
  void Join();

  FolderSearch search_;
  HitQueue rows_;
  StopRequest stop_;
  HANDLE finished_;  // signalled when the search thread is done
  std::thread thread_;
  SearchEnd end_ = SearchEnd::Finished;
  std::exception_ptr error_;
  bool quitSeen_ = false;
};

}  // namespace korvane
