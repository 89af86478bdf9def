// How many files a search has open and being read at once, and which of
// them may use a processor. Workers ask before they take a file and report
// each file they finish; the number allowed follows what finishes per second
// (ThroughputClimb), or stays where the search fixed it. However many files
// are in flight, no more of them are scanned at once than there are scanning
// threads: a worker holds a turn to scan only between its reads. (Turns are
// shared only while more files than threads are allowed, so that a search
// from memory takes no lock per read; the few files opened before the
// number rose above the threads finish without.)
//
// Not thread-safe but for its turns: the search calls it under its own lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>

#include "engine/flight/ThroughputClimb.h"
#include "engine/threads/ScanTurns.h"

namespace korvane {

class FilesInFlight {
 public:
  // Up to `most` files in flight, scanned on `threads`; `fixed` keeps `most`
  // in flight whatever it gains. No turn is handed out once `stop` is
  // requested.
  FilesInFlight(unsigned threads, unsigned most, bool fixed, std::stop_token stop);

  // The most files that can ever be in flight: the most workers needed.
  unsigned Most() const { return most_; }
  // The files allowed in flight now.
  unsigned Limit() const { return climb_ ? climb_->Limit() : most_; }
  unsigned Open() const { return open_; }
  bool MayOpen() const { return open_ < Limit(); }
  // How many folders may be listed ahead of the walk. Only where the file
  // system serves more than twice as many files at once as there are
  // scanning threads does the search wait on it rather than on the
  // processors: there the walk's listings are taken ahead, as far as files
  // are in flight. Elsewhere a listing ahead would be a second listing of the
  // same folder, from the cache, and under Wine more calls to its one server
  // (where the climb finds 3 or 4 files in flight on 2 threads best at times).
  unsigned FoldersAhead() const { return Limit() > 2 * threads_ ? Limit() : 0; }

  // A worker has taken files, to open one after the other.
  void Opened() { ++open_; }
  // The worker has scanned `files` to their ends (or to an error) after
  // reading `bytes`. True when more files are allowed in flight than before.
  bool Finished(uint64_t bytes, size_t files = 1);

  // The turns to scan that a file opened now shares, to be taken and given
  // by its worker; null while no more files are allowed in flight than there
  // are scanning threads (every worker then scans when it likes).
  ScanTurns* TurnsNow() { return turns_ && Limit() > threads_ ? &*turns_ : nullptr; }

 private:
  using Clock = std::chrono::steady_clock;

  const unsigned threads_;
  const unsigned most_;
  const Clock::time_point start_ = Clock::now();
  std::optional<ThroughputClimb> climb_;  // none when the number is fixed
  std::optional<ScanTurns> turns_;
  unsigned open_ = 0;
};

}  // namespace korvane
