#include "BackgroundSearch.h"

#include <system_error>

#include "AppTexts.h"
#include "RunInput.h"
#include "engine/hits/HitChunk.h"
#include "platform/Platform.h"
#include "ui/Application.h"
#include "ui/Exceptions.h"

namespace korvane {
namespace {

bool BelongsTo(HWND target, HWND window) {
  return target == window || (target != nullptr && IsChild(window, target));
}

// The window's rows: chunks as the hand-off gives them.
class RowsTo final : public ChunkSink {
 public:
  explicit RowsTo(const std::function<void(const HitChunk&)>& addRows) : addRows_(addRows) {}
  void AddChunk(HitChunk&& chunk) override { addRows_(chunk); }

 private:
  const std::function<void(const HitChunk&)>& addRows_;
};

}  // namespace

BackgroundSearch::BackgroundSearch(FileSystem& fileSystem, FolderSearchInputs inputs,
                                   const CaseFolding& folding, unsigned threads,
                                   RunServices services)
    : services_(services),
      search_(fileSystem, std::move(inputs), folding, threads,
              SearchLimits{.ProcessorTime = ProcessorTimeOfThisProcess,
                           .StartThread = services.startThread}),
      ready_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
  if (!ready_) throw ui::Exception(kSearchCannotStart);
}

BackgroundSearch::~BackgroundSearch() {
  StopAndWait();
}

SearchEnd BackgroundSearch::Run(HWND window, const std::function<void(const HitChunk&)>& addRows) {
  // Whether it ends, is stopped or fails, the search's threads are joined
  // before Run returns or its error goes on.
  struct Ending {
    ~Ending() { search.EndRun(); }
    BackgroundSearch& search;
  } ending{*this};
  Start();
  RowsTo rows(addRows);
  DeliverUntilEnded(window, rows);
  return started_->HowItEnded();
}

void BackgroundSearch::Start() {
  try {
    const HANDLE ready = ready_.Get();
    started_ = search_.Start([ready] { SetEvent(ready); });
  } catch (const std::system_error&) {
    throw ui::Exception(kSearchCannotStart);
  }
}

void BackgroundSearch::DeliverUntilEnded(HWND window, ChunkSink& rows) {
  const HANDLE ready = ready_.Get();
  for (;;) {
    const StartedSearch::Delivery left = DeliverForAWhile(rows);
    if (left == StartedSearch::Delivery::Ended) return;
    // Rows still ready wait only for the messages that came meanwhile.
    const DWORD timeout = left == StartedSearch::Delivery::BudgetSpent ? 0 : kRowInterval;
    const DWORD woken = services_.wait(1, &ready, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Without a working wait, go on at the pace of the rows rather than spin.
    if (woken == WAIT_FAILED) Sleep(kRowInterval);
    ProcessMessagesWithoutInput(window);
  }
}

StartedSearch::Delivery BackgroundSearch::DeliverForAWhile(ChunkSink& rows) {
  const DWORD start = GetTickCount();
  for (;;) {
    const StartedSearch::Delivery left = started_->DeliverReady(rows, kRowsAtOnce);
    if (left != StartedSearch::Delivery::BudgetSpent || GetTickCount() - start >= kRowInterval) {
      return left;
    }
  }
}

void BackgroundSearch::EndRun() {
  if (started_) started_->End();
  if (quitSeen_) PostQuitMessage(0);
  quitSeen_ = false;
}

void BackgroundSearch::RequestStop() {
  // A search that has found everything has only its rows left to hand on: a
  // request then stops nothing, and the run ends complete, with every row.
  if (started_ && !started_->AllFound()) started_->RequestStop();
}

void BackgroundSearch::StopAndWait() {
  RequestStop();
  if (started_) started_->End();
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
