// What every part of a search shares: its inputs, how far work may run ahead
// of the hits' delivery, and how it ended.
#pragma once

#include <cstddef>
#include <string>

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

// The most threads a search scans on.
constexpr unsigned kMaxSearchThreads = 8;
// The most files a search keeps open and being read at once.
constexpr unsigned kMostFilesInFlight = 64;

}  // namespace korvane
