// How many files a search has open and being read at once, and which of
// them may use a processor. Workers ask before they take files and report
// the files they finish, a batch at once; the number allowed follows what
// finishes per second (ThroughputClimb), or stays where the search fixed it.
// Above the scanning threads it rises only where they wait on the file
// system: given the processor time the search uses, each interval of the
// climb caps it at the files that would keep the threads busy
// (FilesThatKeepThreadsBusy), and the first interval that sees the
// processors waiting moves it there at once. Where that is the threads themselves, the
// processors are the limit and the number stays at the threads, neither up
// nor down: a search from memory or a warm cache runs as many files as
// threads and pays nothing for turns. However many files are in flight, no
// more of them are scanned at once than there are scanning threads: a
// worker holds a turn to scan only between its reads. (Turns are shared only
// while more files than threads are allowed, so that a search from memory
// takes no lock per read; the few files opened before the number rose above
// the threads finish without.)
//
// Not thread-safe but for its turns: the search calls it under its own lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/flight/ThroughputClimb.h"
#include "engine/threads/ScanTurns.h"

namespace korvane {

// How many files in flight keep `threads` processors busy, where files were
// in flight for `inFlight` (the sum of every file's time from its open to its
// end) while the search used `processor` of processor time: each file in
// flight uses processor / inFlight of a processor, the rest of its time it
// waits. At least `threads`.
unsigned FilesThatKeepThreadsBusy(unsigned threads, std::chrono::nanoseconds inFlight,
                                  std::chrono::nanoseconds processor);

class FilesInFlight {
 public:
  using ProcessorClock = std::chrono::nanoseconds (*)();

  // Up to `most` files in flight, scanned on `threads`; `fixed` keeps `most`
  // in flight whatever it gains. With `processorTime`, no more than `threads`
  // until the processors are seen waiting. No turn is handed out once `stop`
  // is requested.
  FilesInFlight(unsigned threads, unsigned most, bool fixed, const StopRequest& stop,
                ProcessorClock processorTime = nullptr);

  // The most files that can ever be in flight: the most workers needed.
  unsigned Most() const { return most_; }
  // The files allowed in flight now.
  unsigned Limit() const { return climb_ ? climb_->Limit() : most_; }
  unsigned Open() const { return open_; }
  bool MayOpen() const { return open_ < Limit(); }

  // A worker has taken files, to open one after the other.
  void Opened() {
    CountTimeInFlight();
    ++open_;
  }
  // The worker has scanned `files` to their ends (or to an error) after
  // reading `bytes`. True when more files are allowed in flight than before.
  bool Finished(uint64_t bytes, size_t files = 1);

  // The turns to scan that a file opened now shares, to be taken and given
  // by its worker; null while no more files are allowed in flight than there
  // are scanning threads (every worker then scans when it likes).
  ScanTurns* TurnsNow() { return turns_ && Limit() > threads_ ? &*turns_ : nullptr; }

 private:
  using Clock = std::chrono::steady_clock;

  // Adds the time since the last change of open_.
  void CountTimeInFlight();
  // At the end of every interval of the climb: bounds it anew.
  void KeepThreadsBusy();

  const unsigned threads_;
  const unsigned most_;
  const ProcessorClock processorTime_;
  const Clock::time_point start_ = Clock::now();
  // Files' time in flight since the last bounds, and the processor time then.
  Clock::time_point counted_ = start_;
  std::chrono::nanoseconds inFlight_{0};
  std::chrono::nanoseconds processorThen_{0};
  std::optional<ThroughputClimb> climb_;  // none when the number is fixed
  std::optional<ScanTurns> turns_;
  unsigned open_ = 0;
  bool leapt_ = false;  // to the files that keep the threads busy, once
};

}  // namespace korvane
