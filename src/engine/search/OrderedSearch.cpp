#include "engine/search/OrderedSearch.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "engine/folders/FolderWalk.h"
#include "engine/folders/ForwardingFileSystem.h"
#include "engine/hits/ChunkingSink.h"
#include "engine/scan/LineScanner.h"
#include "engine/threads/LockSoon.h"

namespace korvane {
namespace {

// Enough to make the locks of a hand-on rare next to the files' own calls,
// few enough that the first workers start at once.
constexpr size_t kMostFilesHandedOnAtOnce = 64;
// A worker takes at most this many files at once...
constexpr size_t kMostFilesTakenAtOnce = 16;
// ...and files for about this long: a take costs a lock, a microsecond or
// so, and where workers queue for it, a sleep and a wake-up, which this
// makes a few percent at most. (Spreading a folder of small files over
// every idle worker instead, a file or two each, made the takes and their
// waits a third of a warm search's processor time.) Where a file takes
// longer (it waits on a disk or a server), one at a time, so that no file
// waits behind a slow one on the same worker.
constexpr std::chrono::microseconds kTakeSlice(50);

// How many files a worker takes when `waiting` wait and a file of its own
// took `perFile` of late.
size_t FilesToTake(size_t waiting, std::chrono::nanoseconds perFile) {
  const size_t fit =
      static_cast<size_t>(kTakeSlice / std::max(perFile, std::chrono::nanoseconds(1)));
  return std::clamp<size_t>(std::min(fit, kMostFilesTakenAtOnce), 1, waiting);
}

}  // namespace

// A worker's view of the files: a worker holds a turn to scan only between
// its reads, and counts what it reads.
class OrderedSearch::WorkerFiles final : public ForwardingFileSystem {
 public:
  WorkerFiles(FileSystem& inner, HeldTurn& turn) : ForwardingFileSystem(inner), turn_(turn) {}

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    return WrapOpened<File>(Inner().OpenForReading(path), *this);
  }

  // Bytes read since the last call.
  uint64_t TakeBytesRead() { return std::exchange(bytesRead_, 0); }

 private:
  struct File final : ForwardingFile {
    File(std::unique_ptr<InputFile> inner, WorkerFiles& owner)
        : ForwardingFile(std::move(inner)), owner(owner) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      owner.turn_.Give();
      const std::ptrdiff_t got = ForwardingFile::Read(buffer, capacity);
      if (got > 0) owner.bytesRead_ += static_cast<uint64_t>(got);
      // No turn once the search is stopping: the read counts as failed, as
      // a stopped file's does, and the scan leaves the file.
      return owner.turn_.Take() ? got : -1;
    }
    WorkerFiles& owner;
  };

  HeldTurn& turn_;
  uint64_t bytesRead_ = 0;
};

// What a thread needs to scan the search's files: a worker's, or the
// walker's while it scans files itself.
class OrderedSearch::Scanning {
 public:
  explicit Scanning(OrderedSearch& search)
      : search_(search), files_(search.files_, turn_), scanner_(files_, search.matcher_) {}

  // Under the search's lock, when the file is taken: the turns to share.
  void Share(ScanTurns* turns) { turn_.Share(turns); }
  // An error ends the file, and its hits not yet published are dropped.
  // Once the search is stopping, the hand-off takes no more hits and the
  // scan leaves the file at its next block.
  void Scan(File& file) {
    ChunkingSink sink(search_.limits_.ChunkBytes, [this, &file](HitChunk&& chunk) {
      return search_.handOff_.Publish(file, std::move(chunk), turn_, &unreported_);
    });
    scanner_.SearchFile(file.Path(), sink);
    sink.EndOfBlock();
    turn_.Give();
  }
  uint64_t TakeBytesRead() { return files_.TakeBytesRead(); }
  // The files scanned and not yet reported to the hand-off: a worker reports
  // a batch at once.
  std::vector<OrderedHandOff::Finished>& Unreported() { return unreported_; }

 private:
  OrderedSearch& search_;
  std::vector<OrderedHandOff::Finished> unreported_;
  HeldTurn turn_;
  WorkerFiles files_;
  LineScanner scanner_;
};

OrderedSearch::OrderedSearch(FileSystem& fileSystem, const FolderSearchInputs& inputs,
                             const Matcher& matcher, unsigned threads, const SearchLimits& limits,
                             std::function<void()> ready)
    : inputs_(inputs),
      matcher_(matcher),
      limits_(limits),
      threads_(limits.StartThread),
      batchFiles_(std::clamp<size_t>(limits.FilesAhead, 1, kMostFilesHandedOnAtOnce)),
      files_(fileSystem, threads_.Stopping()),
      handOff_(limits, threads_.Stopping(), std::move(ready)),
      inFlight_(threads, std::clamp(limits.FilesInFlight, 1u, kMostFilesInFlight),
                limits.FixedFilesInFlight, threads_.Stopping(), limits.ProcessorTime),
      oneAtATime_(inFlight_.Limit() == 1),
      wakeWorkers_(threads_.Stopping(),
                   [this] {
                     auto lock = LockSoon(mutex_);
                     jobReady_.notify_all();
                   }),
      listedAhead_(files_, inputs.StartFolder, inputs.Mask,
                   ListingAhead{ListingThreads(threads, limits), limits.FoldersAhead}, threads_) {}

SearchEnd OrderedSearch::Deliver(ChunkSink& sink) {
  {
    // However the delivery ends (finished, stopped, an error), every thread
    // is told to give up and is joined before it returns.
    struct Ending {
      ~Ending() { search.End(); }
      OrderedSearch& search;
    } ending{*this};
    handOff_.Deliver(sink);
  }
  return HowItEnded();
}

void OrderedSearch::Start() {
  auto lock = LockSoon(mutex_);
  // One worker from the start: a search never waits on a thread that could
  // not be started later.
  StartWorker();
  threads_.Start([this] { Walk(); });
}

void OrderedSearch::StartWorker() {
  if (threads_.Start([this] { Work(); })) ++workers_;
}

void OrderedSearch::StartWorkersAsNeeded() {
  if (Stopping()) return;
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
  const SearchThreadScope searchThread(files_);
  struct Visitor final : WalkVisitor {
    explicit Visitor(OrderedSearch& search) : search(search) {}
    void SearchFile(const std::string& path) override { search.Enqueue(path, batch, scanning); }
    void EnteringFolder() override { search.HandOn(batch); }  // the files of the folder before
    OrderedSearch& search;
    WalkerBatch batch;
    std::optional<Scanning> scanning;  // made when the walker first scans a file
  } visitor(*this);

  std::exception_ptr error;
  try {
    // Without subfolders there is nothing to list ahead.
    if (inputs_.IncludeSubfolders) {
      WalkFolders(listedAhead_, true, visitor);
    } else {
      FolderWalk(files_, false, visitor).Walk(inputs_.StartFolder, inputs_.Mask);
    }
    HandOn(visitor.batch);
  } catch (...) {
    error = std::current_exception();
    // The files found before the error are delivered before it.
    HandOn(visitor.batch);
  }
  listedAhead_.Stop();  // nothing it lists now is of use
  handOff_.EndWalk(error);
  auto lock = LockSoon(mutex_);
  walkDone_ = true;
  jobReady_.notify_all();
}

void OrderedSearch::Enqueue(const std::string& path, WalkerBatch& batch,
                            std::optional<Scanning>& walkers) {
  if (!oneAtATime_.load(std::memory_order_relaxed)) {
    batch.paths.push_back(path);
    if (batch.paths.size() >= batchFiles_) HandOn(batch);
    return;
  }
  HandOn(batch);  // the files before it come first
  File* file = handOff_.Add(path);
  if (!file) return;
  auto lock = LockSoon(mutex_);
  if (inFlight_.Limit() > 1 || inFlight_.Open() > 0 || !jobs_.empty()) {
    jobs_.push_back(file);
    jobReady_.notify_one();
    StartWorkersAsNeeded();
    return;
  }
  inFlight_.Opened();
  if (!walkers) walkers.emplace(*this);
  walkers->Share(inFlight_.TurnsNow());
  lock.unlock();
  File* const files[] = {file};
  if (!ScanAndFinish(*walkers, files)) return;
  lock.lock();
  CountFinished(*walkers, 1);
}

void OrderedSearch::HandOn(WalkerBatch& batch) {
  if (batch.paths.empty()) return;
  batch.added.clear();
  const bool added = handOff_.Add(batch.paths, batch.added);
  batch.paths.clear();
  if (!added) return;
  auto lock = LockSoon(mutex_);
  jobs_.insert(jobs_.end(), batch.added.begin(), batch.added.end());
  // As many idle workers as there are files for: waking every one for a
  // folder of a few files costs more than those files.
  for (size_t woken = 0; woken < std::min<size_t>(batch.added.size(), idleWorkers_); ++woken) {
    jobReady_.notify_one();
  }
  StartWorkersAsNeeded();
}

bool OrderedSearch::MayTakeJob() const {
  if (Stopping()) return true;
  if (jobs_.empty()) return walkDone_;
  return inFlight_.MayOpen();
}

void OrderedSearch::Work() {
  const SearchThreadScope searchThread(files_);
  using Clock = std::chrono::steady_clock;
  Scanning scanning(*this);
  std::vector<File*> taken;
  // Until measured, a file counts as slow.
  std::chrono::nanoseconds perFile = kTakeSlice;
  // Scanned, and still counted in flight: the count goes with the next take,
  // so that a worker takes the search's lock once a batch, not twice.
  size_t uncounted = 0;
  for (;;) {
    {
      auto lock = LockSoon(mutex_);
      if (uncounted > 0) CountFinished(scanning, std::exchange(uncounted, 0));
      ++idleWorkers_;
      jobReady_.wait(lock, [&] { return MayTakeJob(); });
      --idleWorkers_;
      if (Stopping() || jobs_.empty()) return;
      const auto take = static_cast<std::ptrdiff_t>(FilesToTake(jobs_.size(), perFile));
      taken.assign(jobs_.begin(), jobs_.begin() + take);
      jobs_.erase(jobs_.begin(), jobs_.begin() + take);
      inFlight_.Opened();
      scanning.Share(inFlight_.TurnsNow());
    }
    const Clock::time_point start = Clock::now();
    if (!ScanAndFinish(scanning, taken)) return;
    uncounted = taken.size();
    const auto took = (Clock::now() - start) / static_cast<long>(taken.size());
    perFile = (perFile + std::chrono::duration_cast<std::chrono::nanoseconds>(took)) / 2;
  }
}

bool OrderedSearch::ScanAndFinish(Scanning& scanning, std::span<File* const> files) {
  std::vector<OrderedHandOff::Finished>& unreported = scanning.Unreported();
  for (File* file : files) {
    std::exception_ptr error;
    try {
      scanning.Scan(*file);
    } catch (...) {
      error = std::current_exception();
    }
    // A file left at the stop is not scanned to its end: nobody delivers it.
    if (Stopping()) return false;
    unreported.push_back({file, error});
  }
  handOff_.Finish(unreported);
  unreported.clear();
  return true;
}

void OrderedSearch::CountFinished(Scanning& scanning, size_t files) {
  if (inFlight_.Finished(scanning.TakeBytesRead(), files)) {
    jobReady_.notify_all();
    StartWorkersAsNeeded();
  }
  oneAtATime_.store(inFlight_.Limit() == 1, std::memory_order_relaxed);
}

}  // namespace korvane
