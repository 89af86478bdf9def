// What every part of a search shares: its inputs, how far work may run ahead
// of the hits' delivery, and how it ended.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/threads/SearchThreads.h"

namespace korvane {

// The inputs of one search, taken once at its start.
struct FolderSearchInputs {
  std::string StartFolder;  // ends in a backslash
  std::string Mask;
  std::string SearchText;
  bool CaseSensitive = false;
  bool IncludeSubfolders = true;
};

// The most threads a search scans on: room for the biggest desktops, and a
// bound on what one search may start.
constexpr unsigned kMaxSearchThreads = 64;
// The most files a search keeps open and being read at once.
constexpr unsigned kMostFilesInFlight = 64;
static_assert(kMostFilesInFlight >= kMaxSearchThreads, "every scanning thread has a file");

// How far the workers may run ahead of the sink.
struct SearchLimits {
  size_t FilesAhead = 512;           // files handed out and not yet delivered
  size_t BufferedBytes = 16u << 20;  // hits found and not yet delivered
  size_t ChunkBytes = 64u << 10;     // a file's hits travel in chunks of about this size
  // The most files open and being read at once. How many of them pay off
  // is measured as the search goes (FilesInFlight): a cold disk serves many
  // reads at once, a file server that serialises its calls only one. Never
  // more files are scanned at once than there are threads.
  unsigned FilesInFlight = kMostFilesInFlight;
  // Keeps FilesInFlight files in flight, whatever they gain.
  bool FixedFilesInFlight = false;
  // Threads that list folders ahead of the walk; 0: as many as scan.
  unsigned ListingThreads = 0;
  // The most folders listed ahead that the walk has not yet reached, each
  // whole, whatever its number of entries.
  unsigned FoldersAhead = 64;
  // The processor time this process has used (the platform's): with it, more
  // files than scanning threads are kept in flight only where the files in
  // flight leave the processors waiting (FilesInFlight). Without it, the
  // measured number may rise above the threads wherever that pays.
  std::chrono::nanoseconds (*ProcessorTime)() = nullptr;
  // Starts every thread of the search (SearchThreads); null:
  // std::thread.
  ThreadStart StartThread = nullptr;
};

// The listing threads a search of `threads` scanning threads starts at most.
inline unsigned ListingThreads(unsigned threads, const SearchLimits& limits) {
  return limits.ListingThreads != 0 ? limits.ListingThreads : threads;
}

enum class SearchEnd { Finished, Stopped };

}  // namespace korvane
