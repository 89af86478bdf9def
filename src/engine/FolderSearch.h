// The one way a search runs: walk the folder, scan every matching file, hand
// the hits to a sink in the walk's order. With more than one thread the walk
// runs ahead on a thread of its own and workers scan the files it finds, while
// the hits still reach the sink exactly as the single-threaded search gives
// them, on the calling thread.
#pragma once

#include <cstddef>
#include <string>

#include "CaseFolding.h"
#include "FileSystem.h"
#include "SearchHit.h"
#include "StopRequest.h"

namespace korvane {

// The inputs of one search, taken once at its start.
struct FolderSearchInputs {
  std::string StartFolder;  // ends in a backslash
  std::string Mask;
  std::string SearchText;
  bool CaseSensitive = false;
  bool IncludeSubfolders = true;
};

// How far the workers may run ahead of the sink.
struct SearchLimits {
  size_t FilesAhead = 512;           // files handed out and not yet delivered
  size_t BufferedBytes = 16u << 20;  // hits found and not yet delivered
  size_t ChunkBytes = 64u << 10;     // a file's hits travel in chunks of about this size
  // Files open and being read at once while the file system is slow (a cold
  // disk, a network folder), when more than the scanning threads: there a
  // search costs latency, not processor time. The extra workers sleep while
  // files come from memory, and never more files are scanned at once than
  // there are threads.
  unsigned FilesInFlight = 16;
};

enum class SearchEnd { Finished, Stopped };

// One thread per hardware thread, at most kMaxSearchThreads.
constexpr unsigned kMaxSearchThreads = 8;
// The most files a search keeps open and being read at once.
constexpr unsigned kMostFilesInFlight = 64;
unsigned DefaultSearchThreads();

class FolderSearch {
 public:
  // `threads` is clamped to 1..kMaxSearchThreads; 1 runs everything on the
  // calling thread.
  FolderSearch(FileSystem& fileSystem, FolderSearchInputs inputs, const CaseFolding& folding,
               unsigned threads = DefaultSearchThreads(), SearchLimits limits = {});

  // Runs the search; returns when every file has been scanned and every hit
  // delivered, or soon after `stop` is requested. Files that cannot be opened
  // or read are passed over. An error from the file system, a scan or the sink
  // ends the search after the hits that come before it in walk order, and is
  // rethrown here once every thread has ended and every file and enumeration
  // is closed.
  SearchEnd Run(HitSink& sink, const StopRequest& stop);
  SearchEnd Run(HitSink& sink) { return Run(sink, StopRequest{}); }

  unsigned Threads() const { return threads_; }

 private:
  SearchEnd RunOnThisThread(HitSink& sink, const StopRequest& stop);

  FileSystem& fileSystem_;
  const FolderSearchInputs inputs_;
  const CaseFolding& folding_;
  const unsigned threads_;
  const SearchLimits limits_;
};

}  // namespace korvane
