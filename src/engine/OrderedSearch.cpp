#include "OrderedSearch.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "FolderWalk.h"
#include "LineScanner.h"

namespace korvane {

// Collects one file's hits into chunks and publishes each full one, so that
// a file with millions of hits streams.
class OrderedSearch::ChunkSink final : public HitSink {
 public:
  ChunkSink(OrderedSearch& search, Slot& slot) : search_(search), slot_(slot) {}
  void Add(const SearchHit& hit) override {
    chunk_.Add(hit);
    if (chunk_.Bytes() >= search_.limits_.ChunkBytes) Flush();
  }
  void Flush() {
    if (chunk_.Empty()) return;
    search_.Publish(slot_, std::move(chunk_));
    chunk_ = HitChunk();
  }

 private:
  OrderedSearch& search_;
  Slot& slot_;
  HitChunk chunk_;
};

// A worker's view of the files: before each block of a file is read, the
// hits found so far go to the delivery, so that a hit near the start of a
// long file is not held back until the file ends.
class OrderedSearch::WorkerFiles final : public FileSystem {
 public:
  explicit WorkerFiles(FileSystem& inner) : inner_(inner) {}
  ChunkSink* sink = nullptr;  // of the file being scanned

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    return inner_.Enumerate(pattern);
  }
  bool HasAttributes(const std::string& path) override { return inner_.HasAttributes(path); }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    auto file = inner_.OpenForReading(path);
    if (!file) return nullptr;
    return std::make_unique<File>(std::move(file), *this);
  }

 private:
  struct File final : InputFile {
    File(std::unique_ptr<InputFile> inner, WorkerFiles& owner)
        : inner(std::move(inner)), owner(owner) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      if (owner.sink) owner.sink->Flush();
      return inner->Read(buffer, capacity);
    }
    std::unique_ptr<InputFile> inner;
    WorkerFiles& owner;
  };
  FileSystem& inner_;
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
                             const CaseFolding& folding, unsigned workers,
                             const SearchLimits& limits)
    : inner_(fileSystem),
      inputs_(inputs),
      folding_(folding),
      workers_(std::max(1u, workers)),
      limits_(limits) {}

SearchEnd OrderedSearch::Run(HitSink& sink, const StopRequest& stop) {
  StoppableFileSystem files(inner_, stop, &abandoned_);
  files_ = &files;
  {
    ThreadGroup threads(*this);
    threads.Start([this] { Walk(); });
    for (unsigned i = 0; i < workers_; ++i) threads.Start([this] { Work(); });
    Deliver(sink, stop);
  }
  files_ = nullptr;
  return stop.Requested() ? SearchEnd::Stopped : SearchEnd::Finished;
}

void OrderedSearch::Abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  abandoned_.Request();
  jobReady_.notify_all();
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
    FolderWalk(*files_, inputs_.IncludeSubfolders, visitor).Walk(inputs_.StartFolder, inputs_.Mask);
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

void OrderedSearch::Enqueue(const std::string& path) {
  auto slot = std::make_unique<Slot>();
  slot->Path = path;
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return abandoned_.Requested() || slots_.size() < limits_.FilesAhead; });
  if (abandoned_.Requested()) throw Abandoned();
  jobs_.push_back(slot.get());
  slots_.push_back(std::move(slot));
  jobReady_.notify_one();
}

void OrderedSearch::Work() {
  WorkerFiles files(*files_);
  std::optional<LineScanner> scanner;
  try {
    scanner.emplace(files, inputs_.SearchText, inputs_.CaseSensitive, folding_);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!workerError_) workerError_ = std::current_exception();
    progress_.notify_all();
    return;
  }
  for (;;) {
    Slot* slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      jobReady_.wait(lock, [&] { return abandoned_.Requested() || !jobs_.empty() || walkDone_; });
      if (abandoned_.Requested() || jobs_.empty()) return;
      slot = jobs_.front();
      jobs_.pop_front();
    }
    std::exception_ptr error;
    try {
      ChunkSink sink(*this, *slot);
      files.sink = &sink;
      scanner->SearchFile(slot->Path, sink);
      sink.Flush();
    } catch (const Abandoned&) {
      return;
    } catch (...) {
      error = std::current_exception();
    }
    files.sink = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    slot->Done = true;
    slot->Error = error;
    // Only the head of the order can wake the delivery.
    if (slots_.front().get() == slot) progress_.notify_all();
  }
}

void OrderedSearch::Publish(Slot& slot, HitChunk&& chunk) {
  const size_t bytes = chunk.Bytes();
  // The file at the head of the walk order always gets on, so that the
  // delivery never waits for a worker that waits for room; it only keeps a
  // few chunks ahead of the delivery.
  const size_t headAhead = std::max(limits_.BufferedBytes / 4, limits_.ChunkBytes);
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] {
    if (abandoned_.Requested()) return true;
    if (slots_.front().get() == &slot) return slot.Bytes < headAhead;
    return bufferedBytes_ == 0 || bufferedBytes_ + bytes <= limits_.BufferedBytes;
  });
  if (abandoned_.Requested()) throw Abandoned();
  slot.Chunks.push_back(std::move(chunk));
  slot.Bytes += bytes;
  bufferedBytes_ += bytes;
  if (slots_.front().get() == &slot) progress_.notify_all();
}

void OrderedSearch::Deliver(HitSink& sink, const StopRequest& stop) {
  // The delivery wakes now and then to see a stop request, which comes with
  // no notification.
  constexpr auto kStopPoll = std::chrono::milliseconds(20);
  for (;;) {
    std::deque<HitChunk> taken;
    Slot* head = nullptr;
    bool headDone = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        if (stop.Requested()) return;
        if (workerError_) std::rethrow_exception(workerError_);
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
      room_.notify_all();
    }
    // The head slot stays in place while its hits are handed on: nothing else
    // touches its path.
    for (const HitChunk& chunk : taken) chunk.DeliverTo(sink);
    if (headDone) {
      if (head->Error) std::rethrow_exception(head->Error);
      std::lock_guard<std::mutex> lock(mutex_);
      slots_.pop_front();
      room_.notify_all();
    }
  }
}

}  // namespace korvane
