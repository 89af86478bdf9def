// Hits handed from the thread that runs a search to a thread that takes them
// now and then in batches (the window's). It holds at most about `capacity`
// bytes: a search that finds hits faster than they are taken waits.
#pragma once

#include <condition_variable>
#include <mutex>

#include "HitChunk.h"
#include "SearchHit.h"

namespace korvane {

class HitQueue final : public HitSink {
 public:
  explicit HitQueue(size_t capacity = 4u << 20) : capacity_(capacity) {}

  // Waits while the queue is full, unless it has been abandoned; hits added
  // after that are dropped.
  void Add(const SearchHit& hit) override;
  // Everything added since the last call, in order.
  HitChunk Take();
  // Nobody takes hits any more: Add stops waiting.
  void Abandon();

 private:
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable taken_;
  HitChunk pending_;
  bool abandoned_ = false;
};

}  // namespace korvane
