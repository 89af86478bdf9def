#include "engine/flight/ThroughputClimb.h"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// 1, 2, 3, 4, 6, 8, 12, ... up to `most`, with `start` and `most` among them.
std::vector<unsigned> Levels(unsigned start, unsigned most) {
  std::vector<unsigned> levels;
  for (unsigned power = 1; power <= most; power *= 2) {
    levels.push_back(power);
    if (power >= 2 && power / 2 * 3 <= most) levels.push_back(power / 2 * 3);
    if (power > most / 2) break;
  }
  // A step from the start is a step of the ladder too: a level within a
  // quarter of it (16 beside 15) gains too little to stand out of the noise.
  std::erase_if(levels,
                [&](unsigned level) { return 4 * level > 3 * start && 3 * level < 4 * start; });
  levels.push_back(start);
  levels.push_back(most);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

}  // namespace

ThroughputClimb::ThroughputClimb(unsigned start, unsigned most) {
  most = std::max(most, 1u);
  start = std::clamp(start, 1u, most);
  levels_ = Levels(start, most);
  index_ =
      static_cast<unsigned>(std::find(levels_.begin(), levels_.end(), start) - levels_.begin());
}

double ThroughputClimb::Margin() const {
  return std::clamp(2 * noise_, kLeastMargin, 0.5);
}

bool ThroughputClimb::Finished(Time now, uint64_t bytes) {
  if (skip_ > 0) {
    --skip_;
    return false;
  }
  if (!started_) {
    // This file's end opens the interval; the work after it is measured.
    started_ = true;
    start_ = now;
    files_ = 0;
    bytes_ = 0;
    return false;
  }
  ++files_;
  bytes_ += bytes;
  const unsigned wanted = std::max(kLeastFilesPerInterval, kTurnsPerInterval * Limit());
  if (files_ < wanted || now - start_ < kLeastInterval) return false;

  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double work = files_ + static_cast<double>(bytes_) / kBytesPerUnit;
  const unsigned before = Limit();
  ++intervals_;
  Decide(work / seconds);
  start_ = now;
  files_ = 0;
  bytes_ = 0;
  if (Limit() == before) return false;
  // The files in flight when the level changed started under the old one:
  // their ends say little of the new.
  skip_ = before;
  started_ = false;
  return true;
}

void ThroughputClimb::Decide(double rate) {
  switch (probe_) {
    case Probe::None:
      return Settle(rate);
    case Probe::Up:
      if (rate > fromRate_ * (1 + Margin())) {
        // A step up must win twice in a row: one lucky interval would
        // otherwise keep more files in flight than pay off.
        if (!confirming_) {
          confirming_ = true;
          return;
        }
        confirming_ = false;
        // Paid: on up, measured against this level.
        waitUp_ = 1;
        from_ = index_;
        fromRate_ = rate;
        return MayGoUp() ? MoveTo(index_ + 1, Probe::Up) : MoveTo(index_, Probe::None);
      }
      confirming_ = false;
      waitUp_ = std::min(waitUp_ * 2, kMostBackOff);
      nextUp_ = false;
      return MoveTo(from_, Probe::None);
    case Probe::Down:
      if (rate >= fromRate_ * (1 - kLeastMargin)) {
        // No worse than the best level above: fewer files do as well. Each
        // further step is measured against that best, so small losses do not
        // add up; and noisy measurements do not make a loss look small.
        waitDown_ = 1;
        from_ = index_;
        fromRate_ = std::max(fromRate_, rate);
        return MayGoDown() ? MoveTo(index_ - 1, Probe::Down) : MoveTo(index_, Probe::None);
      }
      waitDown_ = std::min(waitDown_ * 2, kMostBackOff);
      nextUp_ = true;
      return MoveTo(from_, Probe::None);
  }
}

void ThroughputClimb::Settle(double rate) {
  ++settledFor_;
  const double previous = lastSettled_;
  if (lastSettled_ > 0) {
    const double change = std::fabs(rate - lastSettled_) / std::max(rate, lastSettled_);
    // A move well beyond the noise: the file system is not what it was, and
    // both ways are worth trying again soon.
    if (change > 2 * Margin()) waitUp_ = waitDown_ = 1;
    noise_ += (change - noise_) / 4;
  }
  lastSettled_ = rate;

  const bool canUp = MayGoUp();
  const bool canDown = MayGoDown();
  const bool upDue = canUp && settledFor_ >= waitUp_;
  const bool downDue = canDown && settledFor_ >= waitDown_;
  if (!upDue && !downDue) return;
  from_ = index_;
  // The level left is measured by its last two intervals where it has two:
  // one alone is as noisy as the probe's.
  fromRate_ = previous > 0 ? (previous + rate) / 2 : rate;
  if (upDue && (nextUp_ || !downDue)) {
    MoveTo(index_ + 1, Probe::Up);
  } else {
    MoveTo(index_ - 1, Probe::Down);
  }
}

bool ThroughputClimb::Keep(unsigned least, unsigned most) {
  least_ = least;
  most_ = most;
  unsigned index = index_;
  while (index > 0 && levels_[index] > most) --index;
  while (index + 1 < levels_.size() && levels_[index] < least) ++index;
  if (index == index_) return false;
  const unsigned before = Limit();
  // Whatever was being measured, it was measured at a level now out of reach.
  confirming_ = false;
  MoveTo(index, Probe::None);
  skip_ = before;
  started_ = false;
  return true;
}

void ThroughputClimb::MoveTo(unsigned index, Probe probe) {
  index_ = index;
  probe_ = probe;
  if (probe == Probe::None) {
    settledFor_ = 0;
    lastSettled_ = 0;
  }
}

}  // namespace korvane
