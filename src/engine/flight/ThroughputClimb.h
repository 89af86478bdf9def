// How many files a search keeps open and being read at once, found by
// measuring what finishes. Latency alone cannot tell: a file server that
// serialises its calls is slow and gains nothing from more calls at once, a
// cold disk may answer fast and serve many reads in parallel. So the search
// counts the work that finishes per second at one level and compares it with
// the level beside it:
// - up while that finishes clearly more (by more than the measurements'
//   own noise, as seen between intervals at one level), in two intervals in
//   a row,
// - down where the level below finishes no less (within a small fixed
//   margin, however noisy), so that one file at a time is kept where more
//   gain nothing,
// - back where a step did not pay, trying that way again later and more
//   rarely after every miss (again soon when the rate at the kept level moves
//   by more than the noise: the file system has changed).
// Levels are steps of about half again (1, 2, 3, 4, 6, 8, 12, ...), so that a
// climb from one to dozens takes a handful of intervals.
//
// A pure core: times and counts in, the limit out; no clock, no lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace korvane {

class ThroughputClimb {
 public:
  using Time = std::chrono::nanoseconds;  // since any fixed start

  // The work of a file: its open, and one unit per block of this size read.
  static constexpr uint64_t kBytesPerUnit = 256 * 1024;
  // An interval lasts while every file in flight finishes this many times...
  static constexpr unsigned kTurnsPerInterval = 4;
  // ...and at least this many files and this long: shorter intervals measure
  // the scheduler more than the file system.
  static constexpr unsigned kLeastFilesPerInterval = 16;
  static constexpr Time kLeastInterval = std::chrono::milliseconds(20);
  // The least relative difference taken for more than noise.
  static constexpr double kLeastMargin = 0.05;
  // After this many misses in a row, a way is tried again no more rarely.
  static constexpr unsigned kMostBackOff = 32;

  // Starts at `start` (clamped to 1..most).
  ThroughputClimb(unsigned start, unsigned most);

  unsigned Limit() const { return levels_[index_]; }
  // A file has finished at `now`, after reading `bytes`. True when the limit
  // has changed.
  bool Finished(Time now, uint64_t bytes);

  // No level below `least` nor above `most` is tried from now on (the
  // lowest level and the highest stay within reach whatever they are), and a
  // limit outside them moves to the nearest level within. True when the
  // limit has changed.
  bool Keep(unsigned least, unsigned most);

  // The intervals measured so far.
  unsigned Intervals() const { return intervals_; }

 private:
  enum class Probe { None, Up, Down };

  // The relative difference now taken for more than noise.
  double Margin() const;

  void Decide(double rate);
  void Settle(double rate);
  void MoveTo(unsigned index, Probe probe);
  bool MayGoUp() const { return index_ + 1 < levels_.size() && levels_[index_ + 1] <= most_; }
  bool MayGoDown() const { return index_ > 0 && levels_[index_ - 1] >= least_; }

  std::vector<unsigned> levels_;
  unsigned index_ = 0;
  unsigned least_ = 0, most_ = ~0u;  // no level beyond them is tried

  // The interval being measured.
  unsigned skip_ = 0;  // files still to finish that started before the level was set
  bool started_ = false;
  Time start_{};
  unsigned files_ = 0;
  uint64_t bytes_ = 0;
  unsigned intervals_ = 0;

  Probe probe_ = Probe::None;
  bool confirming_ = false;  // a step up has won once, and is measured again
  unsigned from_ = 0;        // the level a probe left
  double fromRate_ = 0;      // and its rate
  double lastSettled_ = 0;   // the last rate at the kept level, 0 right after a move
  double noise_ = kLeastMargin;
  unsigned settledFor_ = 0;             // intervals at the kept level
  unsigned waitUp_ = 1, waitDown_ = 1;  // intervals before the next probe that way
  bool nextUp_ = true;                  // which way to try first
};

}  // namespace korvane
