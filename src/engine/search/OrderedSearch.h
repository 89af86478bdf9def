// The search on several threads with the single-threaded search's output: a
// walker thread runs the walk and adds the files it finds to the ordered
// hand-off (OrderedHandOff), workers scan them ahead and publish their hits
// there, and the calling thread delivers them to the sink in the walk's
// order. Files go from the walker to the workers in batches (a folder's
// files, or as many as fill one), and a worker takes as many of the waiting
// files as it scans in about 50 microseconds, and counts them finished with
// its next take: a search of many small files takes a lock per batch, not
// per file. How many files are open and being read at once is FilesInFlight's
// to say; workers are started as that number and the files waiting for them
// ask, so a small search starts few threads. Where one file at a time does
// best (a file server that answers one call at a time), the walker scans each
// file itself: handing a file to another thread costs a wake-up, which there
// goes through the same server. Threads of their own list the folders ahead
// of the walker, which takes their listings in place of its own
// (FoldersListedAhead).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/find/Matcher.h"
#include "engine/flight/FilesInFlight.h"
#include "engine/folders/FileSystem.h"
#include "engine/folders/FoldersListedAhead.h"
#include "engine/hits/HitSink.h"
#include "engine/search/OrderedHandOff.h"
#include "engine/search/SearchTypes.h"
#include "engine/search/StoppableFileSystem.h"
#include "engine/threads/SearchThreads.h"

namespace korvane {

class OrderedSearch {
 public:
  // At most `threads` scan at once; up to SearchLimits::FilesInFlight files
  // are open and being read at once. `ready` is the hand-off's
  // (OrderedHandOff): it tells a caller that delivers piecewise when there
  // is something to deliver.
  OrderedSearch(FileSystem& fileSystem, const FolderSearchInputs& inputs, const Matcher& matcher,
                unsigned threads, const SearchLimits& limits,
                std::function<void()> ready = nullptr);
  ~OrderedSearch() { End(); }
  OrderedSearch(const OrderedSearch&) = delete;
  OrderedSearch& operator=(const OrderedSearch&) = delete;

  // Start once (it throws std::system_error when no thread can be
  // started), then Deliver to the end, or DeliverReady until it says Ended
  // and End.
  void Start();
  // Delivers to the end, then ends.
  SearchEnd Deliver(ChunkSink& sink);
  OrderedHandOff::Delivery DeliverReady(ChunkSink& sink, size_t mostRows) {
    return handOff_.DeliverReady(sink, mostRows);
  }
  bool AllFound() { return handOff_.AllFound(); }
  // From any thread: the search ends soon, and says it was stopped.
  void RequestStop() { threads_.RequestStop(); }
  // Tells every thread to end and joins them; again, it does nothing.
  void End() { threads_.End(); }
  SearchEnd HowItEnded() const {
    return threads_.StoppedEarly() ? SearchEnd::Stopped : SearchEnd::Finished;
  }

 private:
  using File = OrderedHandOff::File;
  class WorkerFiles;
  class Scanning;
  // The files the walker has found and not yet handed on.
  struct WalkerBatch {
    std::vector<std::string> paths;
    std::vector<File*> added;
  };

  void Walk();
  void Work();
  // Scans the files one after the other and marks them done; false, leaving
  // them, once the search is stopping. They stay in flight until counted.
  bool ScanAndFinish(Scanning& scanning, std::span<File* const> files);
  // Under mutex_: `files` scanned by `scanning` are no longer in flight.
  void CountFinished(Scanning& scanning, size_t files);
  bool MayTakeJob() const;
  // Under mutex_: starts as many workers as files may be opened now and
  // are waiting for one.
  void StartWorkersAsNeeded();
  void StartWorker();
  // Hands the file on to the workers (in `batch`, full or at the next
  // folder), or, while one file at a time does best and none is open, scans
  // it on the walker's own thread with `walkers`. Once the search is
  // stopping, files are dropped: the walk then ends at its next entry.
  void Enqueue(const std::string& path, WalkerBatch& batch, std::optional<Scanning>& walkers);
  // Hands the files of the batch on to the workers.
  void HandOn(WalkerBatch& batch);
  bool Stopping() const { return threads_.Stopping().Requested(); }

  const FolderSearchInputs& inputs_;
  const Matcher& matcher_;  // shared by the workers
  const SearchLimits limits_;
  // Every thread of the search: the walker, the workers and the listing
  // threads; its stop ends every wait, at a request or at the end.
  SearchThreads threads_;
  const size_t batchFiles_;    // the most files the walker hands on at once
  StoppableFileSystem files_;  // ends listings and reads once the search stops
  OrderedHandOff handOff_;

  // Which files wait for a worker, and the workers.
  std::mutex mutex_;                  // taken with LockSoon: the walker takes it for every folder
  FilesInFlight inFlight_;            // under mutex_, but for its turns
  unsigned workers_ = 0;              // started, under mutex_
  unsigned idleWorkers_ = 0;          // waiting for jobReady_
  std::condition_variable jobReady_;  // workers: a file to scan and room to open it, or the end
  std::deque<File*> jobs_;            // files no worker has taken yet
  bool walkDone_ = false;
  // Set under mutex_ while one file at a time is allowed: the walker then
  // asks whether it scans the next file itself.
  std::atomic<bool> oneAtATime_{false};
  const StopRequest::Subscription wakeWorkers_;

  // The folders listed ahead of the walk: where it takes its listings from
  // when it enters subfolders.
  FoldersListedAhead listedAhead_;
};

}  // namespace korvane
