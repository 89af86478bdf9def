#include "engine/search/OrderedSearch.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "engine/folders/FolderWalk.h"
#include "engine/hits/ChunkingSink.h"
#include "engine/scan/LineScanner.h"

namespace korvane {

// A worker's view of the files: a worker holds a turn to scan only between
// its reads, and counts what it reads.
class OrderedSearch::WorkerFiles final : public FileSystem {
 public:
  WorkerFiles(FileSystem& inner, HeldTurn& turn) : inner_(inner), turn_(turn) {}

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    return inner_.Enumerate(pattern);
  }
  bool HasAttributes(const std::string& path) override { return inner_.HasAttributes(path); }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    return inner_.IdentifyFolder(folder);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    auto file = inner_.OpenForReading(path);
    if (!file) return nullptr;
    return std::make_unique<File>(std::move(file), *this);
  }

  // Bytes read since the last call.
  uint64_t TakeBytesRead() { return std::exchange(bytesRead_, 0); }

 private:
  struct File final : InputFile {
    File(std::unique_ptr<InputFile> inner, WorkerFiles& owner)
        : inner(std::move(inner)), owner(owner) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      owner.turn_.Give();
      const std::ptrdiff_t got = inner->Read(buffer, capacity);
      if (got > 0) owner.bytesRead_ += static_cast<uint64_t>(got);
      if (!owner.turn_.Take()) throw Abandoned();
      return got;
    }
    std::unique_ptr<InputFile> inner;
    WorkerFiles& owner;
  };

  FileSystem& inner_;
  HeldTurn& turn_;
  uint64_t bytesRead_ = 0;
};

// What a thread needs to scan the search's files: a worker's, or the
// walker's while it scans files itself.
class OrderedSearch::Scanning {
 public:
  explicit Scanning(OrderedSearch& search)
      : files_(search.files_, turn_),
        scanner_(files_, search.matcher_),
        sink_(search.limits_.ChunkBytes, [this, &search](HitChunk&& chunk) {
          search.Publish(*slot_, std::move(chunk), turn_);
        }) {}

  // Under the search's lock, when the file is taken: the turns to share.
  void Share(ScanTurns* turns) { turn_.Share(turns); }
  // Throws Abandoned once the search is being torn down; any other error
  // ends the file, and its hits not yet passed on are dropped.
  void Scan(Slot& slot) {
    slot_ = &slot;
    try {
      scanner_.SearchFile(slot.Path, sink_);
      turn_.Give();
    } catch (const Abandoned&) {
      throw;
    } catch (...) {
      sink_.Discard();  // not to be passed on as the next file's
      throw;
    }
  }
  uint64_t TakeBytesRead() { return files_.TakeBytesRead(); }

 private:
  HeldTurn turn_;
  WorkerFiles files_;
  LineScanner scanner_;
  Slot* slot_ = nullptr;
  ChunkingSink sink_;
};

OrderedSearch::OrderedSearch(FileSystem& fileSystem, const FolderSearchInputs& inputs,
                             const Matcher& matcher, unsigned threads, const SearchLimits& limits,
                             const StopRequest& stop)
    : inner_(fileSystem),
      inputs_(inputs),
      matcher_(matcher),
      limits_(limits),
      stop_(stop),
      stopping_(&stop),
      files_(inner_, stopping_),
      inFlight_(threads, std::clamp(limits.FilesInFlight, 1u, kMostFilesInFlight),
                limits.FixedFilesInFlight),
      threads_(inFlight_.Most() + 1) {}

SearchEnd OrderedSearch::Run(HitSink& sink) {
  {
    // However the delivery ends (finished, stopped, an error), every thread
    // is told to give up and is joined before Run returns.
    struct Ending {
      ~Ending() {
        search.Abandon();
        search.threads_.JoinAll();
      }
      OrderedSearch& search;
    } ending{*this};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // One worker from the start: a search never waits on a thread that
      // could not be started later.
      StartWorker();
      threads_.Start([this] { Walk(); });
    }
    Deliver(sink);
  }
  return stop_.Requested() ? SearchEnd::Stopped : SearchEnd::Finished;
}

void OrderedSearch::Abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_.Request();
  inFlight_.CloseTurns();
  jobReady_.notify_all();
  progress_.notify_all();
  room_.notify_all();
}

void OrderedSearch::StartWorker() {
  threads_.Start([this] { Work(); });
  ++workers_;
}

void OrderedSearch::StartWorkersAsNeeded() {
  if (stopping_.Requested()) return;
  // Workers without a file take the next ones; more are started only for
  // files that may be opened now and that no idle worker will take.
  const unsigned open = inFlight_.Open();
  const size_t openable =
      std::min<size_t>(jobs_.size(), inFlight_.Limit() - std::min(open, inFlight_.Limit()));
  size_t idle = workers_ - open;
  while (idle < openable && workers_ < inFlight_.Most()) {
    try {
      StartWorker();
    } catch (const std::system_error&) {
      return;  // the workers there are take the files on
    }
    ++idle;
  }
}

void OrderedSearch::Walk() {
  struct Visitor final : WalkVisitor {
    explicit Visitor(OrderedSearch& search) : search(search) {}
    void SearchFile(const std::string& path) override { search.Enqueue(path, scanning); }
    OrderedSearch& search;
    std::optional<Scanning> scanning;  // made when the walker first scans a file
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
  progress_.notify_all();
}

void OrderedSearch::Enqueue(const std::string& path, std::optional<Scanning>& walkers) {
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
  Slot& taken = *slot;
  slots_.push_back(std::move(slot));
  if (inFlight_.Limit() > 1 || inFlight_.Open() > 0 || !jobs_.empty()) {
    jobs_.push_back(&taken);
    jobReady_.notify_one();
    StartWorkersAsNeeded();
    return;
  }
  inFlight_.Opened();
  if (!walkers) walkers.emplace(*this);
  walkers->Share(inFlight_.TurnsNow());
  lock.unlock();
  if (!ScanAndFinish(*walkers, taken)) throw Abandoned();
}

bool OrderedSearch::MayTakeJob() const {
  if (stopping_.Requested()) return true;
  if (jobs_.empty()) return walkDone_;
  return inFlight_.MayOpen();
}

void OrderedSearch::Work() {
  Scanning scanning(*this);
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      jobReady_.wait(lock, [&] { return MayTakeJob(); });
      if (stopping_.Requested() || jobs_.empty()) return;
      slot = jobs_.front();
      jobs_.pop_front();
      inFlight_.Opened();
      scanning.Share(inFlight_.TurnsNow());
    }
    if (!ScanAndFinish(scanning, *slot)) return;
  }
}

bool OrderedSearch::ScanAndFinish(Scanning& scanning, Slot& slot) {
  std::exception_ptr error;
  try {
    scanning.Scan(slot);
  } catch (const Abandoned&) {
    return false;
  } catch (...) {
    error = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  slot.Done = true;
  slot.Error = error;
  if (inFlight_.Finished(scanning.TakeBytesRead())) {
    jobReady_.notify_all();
    StartWorkersAsNeeded();
  }
  // Only the head of the order can wake the delivery.
  if (slots_.front().get() == &slot) {
    RetireQuietHeads();
    WakeDeliveryIfDue();
  }
  return true;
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
