// The one way a search runs: walk the folder, scan every matching file, hand
// the hits to a sink in the walk's order. With more than one thread the walk
// runs ahead on a thread of its own and workers scan the files it finds, while
// the hits still reach the sink exactly as the single-threaded search gives
// them, on the calling thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/codepage/CaseFolding.h"
#include "engine/find/Matcher.h"
#include "engine/folders/FileSystem.h"
#include "engine/hits/HitSink.h"
#include "engine/search/OrderedHandOff.h"
#include "engine/search/SearchTypes.h"
#include "engine/threads/StopRequest.h"

namespace korvane {

// One thread per processor the process may run on (the platform's
// UsableProcessors()), at most kMaxSearchThreads.
unsigned DefaultSearchThreads(unsigned usableProcessors);

class OrderedSearch;

// A search running on threads of its own, its hits delivered by whoever
// started it: all at once (Deliver), or a piece at a time (a window, between
// its messages). It holds what it searches for, its inputs and its prepared
// search text, and its own stop; of what it is given, only the file system
// must stay. Ending it (End, or its end of life) stops it and joins its
// threads.
class StartedSearch {
 public:
  using Delivery = OrderedHandOff::Delivery;

  // Throws std::system_error when no thread can be started. With `alsoStopOn`
  // (a caller's request that outlives this), it stops on that request too,
  // one made before the start included.
  StartedSearch(FileSystem& fileSystem, FolderSearchInputs inputs,
                std::shared_ptr<const Matcher> searchText, unsigned threads,
                const SearchLimits& limits, std::function<void()> ready,
                const StopRequest* alsoStopOn = nullptr);
  ~StartedSearch();
  StartedSearch(const StartedSearch&) = delete;
  StartedSearch& operator=(const StartedSearch&) = delete;

  // Hands every hit on to `sink` in the walk's order, waiting for them, and
  // ends the search; an error of the search is thrown after the hits before
  // it, once every thread has ended.
  SearchEnd Deliver(ChunkSink& sink);
  // Hands on the hits ready now, whole chunks until at least `mostRows`
  // rows, without waiting. Once it has said Ended, the search is over; an
  // error of the search is thrown here, after the hits before it.
  Delivery DeliverReady(ChunkSink& sink, size_t mostRows);
  // Every file has been walked and scanned: only their hits are left to
  // deliver, and a stop would only drop them.
  bool AllFound();
  // From any thread: the search ends soon, its deliveries with it.
  void RequestStop();
  // Stops what still runs and joins every thread; again, it does nothing.
  void End();
  SearchEnd HowItEnded() const;

 private:
  const FolderSearchInputs inputs_;
  const std::shared_ptr<const Matcher> searchText_;
  const std::unique_ptr<OrderedSearch> search_;  // it reads the two above
  // The caller's request stops the search: made before its threads start.
  std::optional<StopRequest::Subscription> following_;
};

class FolderSearch {
 public:
  // `threads` is clamped to 1..kMaxSearchThreads; 1 runs everything on the
  // calling thread.
  FolderSearch(FileSystem& fileSystem, FolderSearchInputs inputs, const CaseFolding& folding,
               unsigned threads, SearchLimits limits = {});

  // Runs the search; returns when every file has been scanned and every hit
  // delivered, or soon after `stop` is requested. Files that cannot be opened
  // or read are passed over. An error from the file system, a scan or the sink
  // ends the search after the hits that come before it in walk order, and is
  // rethrown here once every thread has ended and every file and enumeration
  // is closed. With more than one thread, this is Start and Deliver.
  SearchEnd Run(HitSink& sink, const StopRequest& stop);
  SearchEnd Run(HitSink& sink) { return Run(sink, StopRequest{}); }

  // The search text as this search prepared it, for whatever must find the
  // same places (the marks the window draws in the rows).
  const Matcher& SearchText() const { return *searchText_; }

  // Starts the search on threads of its own, even with one thread (which
  // then scans, off the calling thread); `ready` is called, on one of them,
  // whenever there is something to deliver (OrderedHandOff). What it returns
  // shares the prepared search text and may outlive this; it stops on
  // `alsoStopOn` too, when given (StartedSearch). Throws std::system_error
  // when no thread can be started.
  std::unique_ptr<StartedSearch> Start(std::function<void()> ready = nullptr,
                                       const StopRequest* alsoStopOn = nullptr) const;

 private:
  SearchEnd RunOnThisThread(HitSink& sink, const StopRequest& stop);

  FileSystem& fileSystem_;
  const FolderSearchInputs inputs_;
  const std::shared_ptr<const Matcher> searchText_;
  const unsigned threads_;
  const SearchLimits limits_;
};

}  // namespace korvane
