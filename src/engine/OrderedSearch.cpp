#include "OrderedSearch.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "ChunkingSink.h"
#include "FolderWalk.h"
#include "LineScanner.h"

namespace korvane {

// A worker's view of the files: a worker holds a turn to scan only between
// its reads, and the time its opens and reads take tells whether the file
// system is slow.
class OrderedSearch::WorkerFiles final : public FileSystem {
 public:
  WorkerFiles(FileSystem& inner, OrderedSearch& search, HeldTurn& turn)
      : inner_(inner), search_(search), turn_(turn) {}

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    return inner_.Enumerate(pattern);
  }
  bool HasAttributes(const std::string& path) override { return inner_.HasAttributes(path); }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    return inner_.IdentifyFolder(folder);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    const auto start = CallClock::now();
    auto file = inner_.OpenForReading(path);
    NoteCall(start);
    if (!file) return nullptr;
    return std::make_unique<File>(std::move(file), *this);
  }

 private:
  struct File final : InputFile {
    File(std::unique_ptr<InputFile> inner, WorkerFiles& owner)
        : inner(std::move(inner)), owner(owner) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      owner.turn_.Give();
      const auto start = CallClock::now();
      const std::ptrdiff_t got = inner->Read(buffer, capacity);
      owner.NoteCall(start, got > 0 ? static_cast<size_t>(got) : 0);
      if (!owner.turn_.Take()) throw Abandoned();
      return got;
    }
    std::unique_ptr<InputFile> inner;
    WorkerFiles& owner;
  };
  void NoteCall(CallClock::time_point start, size_t bytes = 0) {
    if (times_.Note(start, bytes)) search_.BeginSlowSpell();
  }

  FileSystem& inner_;
  OrderedSearch& search_;
  HeldTurn& turn_;
  CallTimes times_;
};

// The walker and the workers. However the delivery ends (finished, stopped,
// an error), every thread is told to give up and is joined before Run returns.
class OrderedSearch::ThreadGroup {
 public:
  explicit ThreadGroup(OrderedSearch& search) : search_(search) {}
  ~ThreadGroup() {
    search_.Abandon();
    for (std::thread& thread : threads_) thread.join();
  }
  template <typename Body>
  void Start(Body body) {
    threads_.emplace_back(body);
  }

 private:
  OrderedSearch& search_;
  std::vector<std::thread> threads_;
};

OrderedSearch::OrderedSearch(FileSystem& fileSystem, const FolderSearchInputs& inputs,
                             const Matcher& matcher, unsigned threads, const SearchLimits& limits,
                             const StopRequest& stop)
    : inner_(fileSystem),
      inputs_(inputs),
      matcher_(matcher),
      workers_(std::clamp(limits.FilesInFlight, std::max(1u, threads), kMostFilesInFlight)),
      limits_(limits),
      threads_(std::max(1u, threads)),
      stop_(stop),
      stopping_(&stop),
      files_(inner_, stopping_) {
  if (workers_ > threads_) turns_.emplace(threads_);
}

SearchEnd OrderedSearch::Run(HitSink& sink) {
  {
    ThreadGroup threads(*this);
    threads.Start([this] { Walk(); });
    for (unsigned i = 0; i < workers_; ++i) {
      const bool extra = turns_ && i >= threads_;
      threads.Start([this, extra] { Work(extra); });
    }
    Deliver(sink);
  }
  return stop_.Requested() ? SearchEnd::Stopped : SearchEnd::Finished;
}

void OrderedSearch::Abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_.Request();
  if (turns_) turns_->Close();
  jobReady_.notify_all();
  slowJobReady_.notify_all();
  progress_.notify_all();
  room_.notify_all();
}

void OrderedSearch::Walk() {
  struct Visitor final : WalkVisitor {
    explicit Visitor(OrderedSearch& search) : search(search) {}
    void SearchFile(const std::string& path) override { search.Enqueue(path); }
    OrderedSearch& search;
  } visitor(*this);

  std::exception_ptr error;
  try {
    FolderWalk(files_, inputs_.IncludeSubfolders, visitor).Walk(inputs_.StartFolder, inputs_.Mask);
  } catch (const Abandoned&) {
  } catch (...) {
    error = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  walkDone_ = true;
  walkError_ = error;
  jobReady_.notify_all();
  slowJobReady_.notify_all();
  progress_.notify_all();
}

void OrderedSearch::Enqueue(const std::string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return stopping_.Requested() || slots_.size() < limits_.FilesAhead; });
  if (stopping_.Requested()) throw Abandoned();
  std::unique_ptr<Slot> slot;
  if (spareSlots_.empty()) {
    slot = std::make_unique<Slot>();
  } else {
    slot = std::move(spareSlots_.back());
    spareSlots_.pop_back();
  }
  slot->Path.assign(path);
  jobs_.push_back(slot.get());
  slots_.push_back(std::move(slot));
  jobReady_.notify_one();
  if (extrasWaiting_ > 0 && slowSpell_.Now()) slowJobReady_.notify_one();
}

void OrderedSearch::BeginSlowSpell() {
  slowSpell_.Begin();
  // A lock now and then among slow calls: nothing next to the calls.
  if (turns_) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (extrasWaiting_ > 0 && !jobs_.empty()) slowJobReady_.notify_all();
  }
}

bool OrderedSearch::MayTakeJob(bool extra) const {
  if (stopping_.Requested()) return true;
  if (jobs_.empty()) return walkDone_;
  return !extra || slowSpell_.Now();
}

void OrderedSearch::Work(bool extra) {
  HeldTurn turn(turns_ ? &*turns_ : nullptr);
  WorkerFiles files(files_, *this, turn);
  LineScanner scanner(files, matcher_);
  Slot* slot = nullptr;
  ChunkingSink sink(limits_.ChunkBytes,
                    [&](HitChunk&& chunk) { Publish(*slot, std::move(chunk), turn); });
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!MayTakeJob(extra)) {
        extrasWaiting_ += extra;
        (extra ? slowJobReady_ : jobReady_).wait(lock, [&] { return MayTakeJob(extra); });
        extrasWaiting_ -= extra;
      }
      if (stopping_.Requested() || jobs_.empty()) return;
      slot = jobs_.front();
      jobs_.pop_front();
    }
    std::exception_ptr error;
    try {
      scanner.SearchFile(slot->Path, sink);
      turn.Give();
    } catch (const Abandoned&) {
      return;
    } catch (...) {
      error = std::current_exception();
      sink.Discard();  // not to be passed on as the next file's
    }
    std::lock_guard<std::mutex> lock(mutex_);
    slot->Done = true;
    slot->Error = error;
    // Only the head of the order can wake the delivery.
    if (slots_.front().get() == slot) {
      RetireQuietHeads();
      WakeDeliveryIfDue();
    }
  }
}

void OrderedSearch::Retire() {
  std::unique_ptr<Slot> slot = std::move(slots_.front());
  slots_.pop_front();
  slot->Chunks.clear();
  slot->Bytes = 0;
  slot->Done = false;
  slot->Error = nullptr;
  spareSlots_.push_back(std::move(slot));
}

void OrderedSearch::RetireQuietHeads() {
  if (delivering_) return;  // the delivery retires its head itself
  bool retired = false;
  while (!slots_.empty()) {
    const Slot& head = *slots_.front();
    if (!head.Done || !head.Chunks.empty() || head.Error) break;
    Retire();
    retired = true;
  }
  if (retired) room_.notify_all();
}

void OrderedSearch::WakeDeliveryIfDue() {
  const bool due =
      slots_.empty() ? walkDone_ : !slots_.front()->Chunks.empty() || slots_.front()->Done;
  if (due) progress_.notify_all();
}

void OrderedSearch::Publish(Slot& slot, HitChunk&& chunk, HeldTurn& turn) {
  const size_t bytes = chunk.Bytes();
  // The file at the head of the walk order always gets on, so that the
  // delivery never waits for a worker that waits for room; it only keeps a
  // few chunks ahead of the delivery.
  const size_t headAhead = std::max(limits_.BufferedBytes / 4, limits_.ChunkBytes);
  const auto mayGo = [&] {
    if (stopping_.Requested()) return true;
    if (slots_.front().get() == &slot) return slot.Bytes < headAhead;
    return bufferedBytes_ == 0 || bufferedBytes_ + bytes <= limits_.BufferedBytes;
  };
  bool gaveTurn = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!mayGo()) {
      // A worker waiting for room gives its turn to scan to the others: the
      // head of the order may need it to move on.
      if (turn.Held()) {
        lock.unlock();
        turn.Give();
        gaveTurn = true;
        lock.lock();
      }
      room_.wait(lock, mayGo);
    }
    if (stopping_.Requested()) throw Abandoned();
    slot.Chunks.push_back(std::move(chunk));
    slot.Bytes += bytes;
    bufferedBytes_ += bytes;
    if (slots_.front().get() == &slot) progress_.notify_all();
  }
  if (gaveTurn && !turn.Take()) throw Abandoned();
}

void OrderedSearch::Deliver(HitSink& sink) {
  // The delivery wakes now and then to see a stop request, which comes with
  // no notification.
  constexpr auto kStopPoll = std::chrono::milliseconds(20);
  std::deque<HitChunk> taken;
  for (;;) {
    Slot* head = nullptr;
    bool headDone = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        if (stopping_.Requested()) return;
        if (!slots_.empty()) {
          head = slots_.front().get();
          if (!head->Chunks.empty() || head->Done) break;
        } else if (walkDone_) {
          if (walkError_) std::rethrow_exception(walkError_);
          return;
        }
        progress_.wait_for(lock, kStopPoll);
      }
      taken.swap(head->Chunks);
      bufferedBytes_ -= head->Bytes;
      head->Bytes = 0;
      headDone = head->Done;
      delivering_ = true;
      room_.notify_all();
    }
    // The head slot stays in place while its hits are handed on: nothing else
    // touches its path.
    for (HitChunk& chunk : taken) sink.AddChunk(std::move(chunk));
    taken.clear();
    if (headDone && head->Error) std::rethrow_exception(head->Error);
    std::lock_guard<std::mutex> lock(mutex_);
    delivering_ = false;
    if (headDone) Retire();
    RetireQuietHeads();
    room_.notify_all();
  }
}

}  // namespace korvane
