#include "BackgroundSearch.h"

#include <system_error>

#include "AppTexts.h"
#include "RunInput.h"
#include "platform/Platform.h"
#include "ui/Application.h"
#include "ui/Exceptions.h"

namespace korvane {
namespace {

bool BelongsTo(HWND target, HWND window) {
  return target == window || (target != nullptr && IsChild(window, target));
}

}  // namespace

BackgroundSearch::BackgroundSearch(FileSystem& fileSystem, FolderSearchInputs inputs,
                                   const CaseFolding& folding, unsigned threads,
                                   RunServices services)
    : services_(services),
      search_(fileSystem, std::move(inputs), folding, threads,
              SearchLimits{.ProcessorTime = ProcessorTimeOfThisProcess}),
      finished_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  if (!finished_) throw ui::Exception(kSearchCannotStart);
}

BackgroundSearch::~BackgroundSearch() {
  StopAndWait();
}

SearchEnd BackgroundSearch::Run(HWND window, const std::function<void(const HitChunk&)>& addRows) {
  try {
    thread_ = services_.startThread([this] {
      try {
        end_ = search_.Run(rows_, stop_);
      } catch (...) {
        error_ = std::current_exception();
      }
      done_ = true;
      SetEvent(finished_.Get());
    });
  } catch (const std::system_error&) {
    throw ui::Exception(kSearchCannotStart);
  }
  for (;;) {
    const HANDLE finished = finished_.Get();
    const DWORD woken =
        services_.wait(1, &finished, kRowInterval, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Without a working wait, go on at the pace of the rows rather than spin.
    if (woken == WAIT_FAILED) Sleep(kRowInterval);
    // Rows first: a run that has ended leaves the rest of them in the queue.
    for (const HitChunk& found : rows_.Take()) addRows(found);
    if (done_) break;
    ProcessMessagesWithoutInput(window);
  }
  Join();
  for (const HitChunk& last : rows_.Take()) addRows(last);
  if (quitSeen_) PostQuitMessage(0);
  if (error_) {
    try {
      std::rethrow_exception(error_);
    } catch (const std::system_error&) {
      // The search's own scanning threads could not be started.
      throw ui::Exception(kSearchCannotStart);
    }
  }
  return end_;
}

void BackgroundSearch::RequestStop() {
  stop_.Request();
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
    if (BelongsTo(message.hwnd, window) &&
        RefuseDuringRun(message.message, message.wParam, message.lParam)) {
      continue;
    }
    ui::Application.HandleMessage(message);
  }
}

}  // namespace korvane
