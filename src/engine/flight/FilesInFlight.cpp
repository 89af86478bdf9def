#include "engine/flight/FilesInFlight.h"

#include <algorithm>

namespace korvane {

unsigned FilesThatKeepThreadsBusy(unsigned threads, std::chrono::nanoseconds inFlight,
                                  std::chrono::nanoseconds processor) {
  threads = std::max(threads, 1u);
  if (inFlight.count() <= 0) return threads;  // nothing measured
  if (processor.count() <= 0) return ~0u;     // every file only waited
  const double files = static_cast<double>(threads) * static_cast<double>(inFlight.count()) /
                       static_cast<double>(processor.count());
  return files >= 1e6 ? ~0u : std::max(threads, static_cast<unsigned>(files));
}

FilesInFlight::FilesInFlight(unsigned threads, unsigned most, bool fixed, const StopRequest& stop,
                             ProcessorClock processorTime)
    : threads_(std::max(threads, 1u)), most_(std::max(most, 1u)), processorTime_(processorTime) {
  // As many files as scanning threads at first: what a search from memory
  // wants, and no worse than one file at a time elsewhere.
  if (!fixed) {
    climb_.emplace(std::min(threads_, most_), most_);
    if (processorTime_) {
      processorThen_ = processorTime_();
      climb_->Keep(threads_, threads_);
    }
  }
  if (most_ > threads_) turns_.emplace(threads_, stop);
}

void FilesInFlight::CountTimeInFlight() {
  const Clock::time_point now = Clock::now();
  inFlight_ += (now - counted_) * open_;
  counted_ = now;
}

bool FilesInFlight::Finished(uint64_t bytes, size_t files) {
  CountTimeInFlight();
  --open_;
  if (!climb_) return false;
  const unsigned before = climb_->Limit();
  const unsigned intervals = climb_->Intervals();
  // The files of a batch end together; the bytes go with the first.
  const ThroughputClimb::Time now = counted_ - start_;
  for (size_t i = 0; i < files; ++i) climb_->Finished(now, i == 0 ? bytes : 0);
  if (processorTime_ && climb_->Intervals() != intervals) KeepThreadsBusy();
  return climb_->Limit() > before;
}

void FilesInFlight::KeepThreadsBusy() {
  const std::chrono::nanoseconds processor = processorTime_();
  const unsigned busy = FilesThatKeepThreadsBusy(threads_, inFlight_, processor - processorThen_);
  processorThen_ = processor;
  inFlight_ = std::chrono::nanoseconds(0);
  // Processors kept busy by the threads alone lose by fewer files in flight
  // and gain nothing by more.
  if (busy <= threads_) {
    climb_->Keep(threads_, threads_);
    return;
  }
  // The first time the processors are seen waiting, the files that keep
  // them busy are tried at once: a step at a time, a disk or a server that
  // takes milliseconds a call reaches them only after the search of a few
  // thousand files is over. The climb goes on from there, either way.
  if (!leapt_) {
    leapt_ = true;
    climb_->Keep(std::min(busy, most_), busy);
  }
  climb_->Keep(1, busy);
}

}  // namespace korvane
