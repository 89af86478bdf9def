#include "engine/search/OrderedSearch.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/folders/FolderWalk.h"
#include "engine/folders/ForwardingFileSystem.h"
#include "engine/hits/ChunkingSink.h"
#include "engine/scan/LineScanner.h"

namespace korvane {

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
      if (!owner.turn_.Take()) throw Abandoned();
      return got;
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
  // Throws Abandoned once the search is being torn down; any other error
  // ends the file, and its hits not yet published are dropped.
  void Scan(File& file) {
    ChunkingSink sink(search_.limits_.ChunkBytes, [this, &file](HitChunk&& chunk) {
      if (!search_.handOff_.Publish(file, std::move(chunk), turn_)) throw Abandoned();
    });
    scanner_.SearchFile(file.Path(), sink);
    sink.EndOfBlock();
    turn_.Give();
  }
  uint64_t TakeBytesRead() { return files_.TakeBytesRead(); }

 private:
  OrderedSearch& search_;
  HeldTurn turn_;
  WorkerFiles files_;
  LineScanner scanner_;
};

OrderedSearch::OrderedSearch(FileSystem& fileSystem, const FolderSearchInputs& inputs,
                             const Matcher& matcher, unsigned threads, const SearchLimits& limits,
                             const StopRequest& stop)
    : inputs_(inputs),
      matcher_(matcher),
      limits_(limits),
      stop_(stop),
      stopping_(&stop),
      files_(fileSystem, stopping_),
      handOff_(limits, stopping_),
      inFlight_(threads, std::clamp(limits.FilesInFlight, 1u, kMostFilesInFlight),
                limits.FixedFilesInFlight),
      threads_(inFlight_.Most() + 2),
      listedAhead_(files_, inputs.StartFolder, inputs.Mask,
                   ListingAhead{ListingThreads(threads, limits), limits.FoldersAhead}) {}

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
    handOff_.Deliver(sink);
  }
  return stop_.Requested() ? SearchEnd::Stopped : SearchEnd::Finished;
}

void OrderedSearch::Abandon() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_.Request();
    inFlight_.CloseTurns();
    jobReady_.notify_all();
  }
  listedAhead_.Stop();
  handOff_.WakeAll();
  listedAhead_.Join();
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
    // Without subfolders there is nothing to list ahead.
    FileSystem& walked =
        inputs_.IncludeSubfolders ? static_cast<FileSystem&>(listedAhead_) : files_;
    FolderWalk(walked, inputs_.IncludeSubfolders, visitor).Walk(inputs_.StartFolder, inputs_.Mask);
  } catch (const Abandoned&) {
  } catch (...) {
    error = std::current_exception();
  }
  listedAhead_.Stop();  // nothing it lists now is of use
  handOff_.EndWalk(error);
  std::lock_guard<std::mutex> lock(mutex_);
  walkDone_ = true;
  jobReady_.notify_all();
}

void OrderedSearch::Enqueue(const std::string& path, std::optional<Scanning>& walkers) {
  File* file = handOff_.Add(path);
  if (!file) throw Abandoned();
  std::unique_lock<std::mutex> lock(mutex_);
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
  if (!ScanAndFinish(*walkers, *file)) throw Abandoned();
}

bool OrderedSearch::MayTakeJob() const {
  if (stopping_.Requested()) return true;
  if (jobs_.empty()) return walkDone_;
  return inFlight_.MayOpen();
}

void OrderedSearch::Work() {
  Scanning scanning(*this);
  for (;;) {
    File* file = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      jobReady_.wait(lock, [&] { return MayTakeJob(); });
      if (stopping_.Requested() || jobs_.empty()) return;
      file = jobs_.front();
      jobs_.pop_front();
      inFlight_.Opened();
      scanning.Share(inFlight_.TurnsNow());
    }
    if (!ScanAndFinish(scanning, *file)) return;
  }
}

bool OrderedSearch::ScanAndFinish(Scanning& scanning, File& file) {
  std::exception_ptr error;
  try {
    scanning.Scan(file);
  } catch (const Abandoned&) {
    return false;
  } catch (...) {
    error = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inFlight_.Finished(scanning.TakeBytesRead())) {
      jobReady_.notify_all();
      StartWorkersAsNeeded();
    }
  }
  handOff_.Finish(file, error);
  return true;
}

}  // namespace korvane
