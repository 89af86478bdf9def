// The one way a search runs: walk the folder, scan every matching file, hand
// the hits to a sink in the walk's order. With more than one thread the walk
// runs ahead on a thread of its own and workers scan the files it finds, while
// the hits still reach the sink exactly as the single-threaded search gives
// them, on the calling thread.
#pragma once

#include "engine/codepage/CaseFolding.h"
#include "engine/find/Matcher.h"
#include "engine/folders/FileSystem.h"
#include "engine/hits/HitSink.h"
#include "engine/search/SearchTypes.h"
#include "engine/threads/StopRequest.h"

namespace korvane {

// One thread per processor the process may run on (the platform's
// UsableProcessors()), at most kMaxSearchThreads.
unsigned DefaultSearchThreads(unsigned usableProcessors);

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
  // is closed.
  SearchEnd Run(HitSink& sink, const StopRequest& stop);
  SearchEnd Run(HitSink& sink) { return Run(sink, StopRequest{}); }

  // The search text as this search prepared it, for whatever must find the
  // same places (the marks the window draws in the rows).
  const Matcher& SearchText() const { return matcher_; }

 private:
  SearchEnd RunOnThisThread(HitSink& sink, const StopRequest& stop);

  FileSystem& fileSystem_;
  const FolderSearchInputs inputs_;
  const Matcher matcher_;
  const unsigned threads_;
  const SearchLimits limits_;
};

}  // namespace korvane
