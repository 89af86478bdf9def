// The search on several threads with the single-threaded search's output: a
// walker thread runs the walk and numbers the files it finds, workers scan
// them ahead, and the calling thread hands each file's hits to the sink in the
// walk's order, starting a file's hits while the file is still being scanned.
// Work ahead of the sink is bounded by SearchLimits: the walker waits when too
// many files are undelivered, a worker when too many hits are. There may be
// more workers than scanning threads: while the file system is slow they all
// open and read files at once, and take turns to scan them; while it answers
// from memory the extra workers sleep.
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

#include "FileSystem.h"
#include "HitChunk.h"
#include "HitSink.h"
#include "Matcher.h"
#include "ScanTurns.h"
#include "SearchTypes.h"
#include "SlowCalls.h"
#include "StopRequest.h"
#include "StoppableFileSystem.h"

namespace korvane {

class OrderedSearch {
 public:
  // `threads` scan; as many more workers as SearchLimits::FilesInFlight asks
  // for only open and read. The search ends soon after `stop` is requested.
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
  class ThreadGroup;
  struct Abandoned {};  // unwinds a thread once the search is being torn down

  void Walk();
  // The first `threads` workers always take files; the others only while
  // the file system is slow.
  void Work(bool extra);
  void BeginSlowSpell();
  bool MayTakeJob(bool extra) const;
  void Enqueue(const std::string& path);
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
  const unsigned workers_;
  const SearchLimits limits_;
  const unsigned threads_;
  std::optional<ScanTurns> turns_;  // when there are more workers than threads
  const StopRequest& stop_;         // the caller's
  // What every thread of the search reads to end: made with the caller's
  // request, or under mutex_ (so that waits on the conditions see it) when
  // the search is torn down.
  StopRequest stopping_;
  StoppableFileSystem files_;  // ends listings and reads once stopping_ is made

  std::mutex mutex_;
  std::condition_variable jobReady_;      // workers: a file to scan, or the end
  std::condition_variable slowJobReady_;  // extra workers: the same while the calls are slow
  SlowSpell slowSpell_;
  unsigned extrasWaiting_ = 0;
  std::condition_variable progress_;         // the delivery: hits, a finished file, the end
  std::condition_variable room_;             // walker and workers: the delivery moved on
  std::deque<std::unique_ptr<Slot>> slots_;  // undelivered files in walk order
  std::deque<Slot*> jobs_;                   // files no worker has taken yet
  std::vector<std::unique_ptr<Slot>> spareSlots_;
  bool delivering_ = false;  // the head's hits are being handed to the sink
  size_t bufferedBytes_ = 0;
  bool walkDone_ = false;
  std::exception_ptr walkError_;  // ends the hits, after every file found before it
};

}  // namespace korvane
