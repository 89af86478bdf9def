// The search on several threads with the single-threaded search's output: a
// walker thread runs the walk and numbers the files it finds, workers scan
// them ahead, and the calling thread hands each file's hits to the sink in the
// walk's order, starting a file's hits while the file is still being scanned.
// Work ahead of the sink is bounded by SearchLimits: the walker waits when too
// many files are undelivered, a worker when too many hits are. How many files
// are open and being read at once is FilesInFlight's to say; workers are
// started as that number and the files waiting for them ask, so a small
// search starts few threads. Where one file at a time does best (a file
// server that answers one call at a time), the walker scans each file
// itself: handing a file to another thread costs a wake-up, which there goes
// through the same server.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/find/Matcher.h"
#include "engine/flight/FilesInFlight.h"
#include "engine/folders/FileSystem.h"
#include "engine/hits/HitChunk.h"
#include "engine/hits/HitSink.h"
#include "engine/search/SearchTypes.h"
#include "engine/search/StoppableFileSystem.h"
#include "engine/threads/StopRequest.h"
#include "engine/threads/ThreadGroup.h"

namespace korvane {

class OrderedSearch {
 public:
  // At most `threads` scan at once; up to SearchLimits::FilesInFlight files
  // are open and being read at once. The search ends soon after `stop` is
  // requested.
  OrderedSearch(FileSystem& fileSystem, const FolderSearchInputs& inputs, const Matcher& matcher,
                unsigned threads, const SearchLimits& limits, const StopRequest& stop);
  OrderedSearch(const OrderedSearch&) = delete;
  OrderedSearch& operator=(const OrderedSearch&) = delete;

  // Once only.
  SearchEnd Run(HitSink& sink);

 private:
  // One file of the walk, from the moment the walker finds it until its hits
  // have all been delivered.
  // Delivered slots are kept for the next files, with their storage.
  struct Slot {
    std::string Path;
    std::deque<HitChunk> Chunks;  // found, not yet delivered
    size_t Bytes = 0;             // of Chunks
    bool Done = false;            // scanned to its end (or to an error)
    std::exception_ptr Error;     // what ended its scan, if anything did
  };
  class WorkerFiles;
  class Scanning;
  struct Abandoned {};  // unwinds a thread once the search is being torn down

  void Walk();
  void Work();
  // Scans the slot's file and marks it done; false when the search is being
  // torn down.
  bool ScanAndFinish(Scanning& scanning, Slot& slot);
  bool MayTakeJob() const;
  // Under mutex_: starts as many workers as files may be opened now and
  // are waiting for one.
  void StartWorkersAsNeeded();
  void StartWorker();
  // Hands the file on to the workers, or, while one file at a time does best
  // and none is open, scans it on the walker's own thread with `walkers`.
  void Enqueue(const std::string& path, std::optional<Scanning>& walkers);
  void Publish(Slot& slot, HitChunk&& chunk, HeldTurn& turn);
  void Deliver(HitSink& sink);
  void Abandon();
  // Under mutex_: drops the finished files at the head of the order that
  // have nothing to deliver, so that the delivery is woken only for hits,
  // errors and the end.
  void RetireQuietHeads();
  void Retire();  // the head
  void WakeDeliveryIfDue();

  FileSystem& inner_;
  const FolderSearchInputs& inputs_;
  const Matcher& matcher_;  // shared by the workers
  const SearchLimits limits_;
  const StopRequest& stop_;  // the caller's
  // What every thread of the search reads to end: made with the caller's
  // request, or under mutex_ (so that waits on the conditions see it) when
  // the search is torn down.
  StopRequest stopping_;
  StoppableFileSystem files_;  // ends listings and reads once stopping_ is made

  std::mutex mutex_;
  FilesInFlight inFlight_;            // under mutex_, but for its turns
  ThreadGroup threads_;               // started under mutex_
  unsigned workers_ = 0;              // started
  std::condition_variable jobReady_;  // workers: a file to scan and room to open it, or the end
  std::condition_variable progress_;  // the delivery: hits, a finished file, the end
  std::condition_variable room_;      // walker and workers: the delivery moved on
  std::deque<std::unique_ptr<Slot>> slots_;  // undelivered files in walk order
  std::deque<Slot*> jobs_;                   // files no worker has taken yet
  std::vector<std::unique_ptr<Slot>> spareSlots_;
  bool delivering_ = false;  // the head's hits are being handed to the sink
  size_t bufferedBytes_ = 0;
  bool walkDone_ = false;
  std::exception_ptr walkError_;  // ends the hits, after every file found before it
};

}  // namespace korvane
