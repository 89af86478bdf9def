#include "BackgroundSearch.h"

#include <shellapi.h>

#include <stdexcept>

#include "ui/Application.h"

namespace korvane {
namespace {

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_DROPFILES ||
         message == BM_CLICK;
}

bool BelongsTo(HWND target, HWND window) {
  return target == window || (target != nullptr && IsChild(window, target));
}

}  // namespace

BackgroundSearch::BackgroundSearch(FileSystem& fileSystem, FolderSearchInputs inputs,
                                   const CaseFolding& folding, unsigned threads)
    : search_(fileSystem, std::move(inputs), folding, threads),
      finished_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  if (finished_ == nullptr) throw std::runtime_error("cannot create an event");
}

BackgroundSearch::~BackgroundSearch() {
  StopAndWait();
  CloseHandle(finished_);
}

SearchEnd BackgroundSearch::Run(HWND window, const std::function<void(const HitChunk&)>& addRows) {
  thread_ = std::thread([this] {
    try {
      end_ = search_.Run(rows_, stop_);
    } catch (...) {
      error_ = std::current_exception();
    }
    SetEvent(finished_);
  });
  for (;;) {
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(1, &finished_, kRowInterval, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Rows first: a run that has ended leaves the rest of them in the queue.
    const HitChunk found = rows_.Take();
    if (!found.Empty()) addRows(found);
    if (woken == WAIT_OBJECT_0) break;
    ProcessMessagesWithoutInput(window);
  }
  Join();
  const HitChunk last = rows_.Take();
  if (!last.Empty()) addRows(last);
  if (quitSeen_) PostQuitMessage(0);
  if (error_) std::rethrow_exception(error_);
  return end_;
}

void BackgroundSearch::RequestStop() {
  stop_.Request();
  rows_.Abandon();
}

void BackgroundSearch::StopAndWait() {
  RequestStop();
  Join();
}

void BackgroundSearch::Join() {
  if (thread_.joinable()) thread_.join();
}

// Returns when no message is left, or after a row interval, so that a stream
// of posted messages does not hold the rows back.
void BackgroundSearch::ProcessMessagesWithoutInput(HWND window) {
  const DWORD start = GetTickCount();
  MSG message;
  while (GetTickCount() - start < kRowInterval &&
         PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitSeen_ = true;  // the application's loop still has to see it, after the run
      continue;
    }
    if (BelongsTo(message.hwnd, window) && IsInput(message.message)) {
      if (message.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(message.wParam));
      continue;
    }
    ui::Application.HandleMessage(message);
  }
}

}  // namespace korvane
