// Turns to use a processor: a search keeps more files open and being read
// than it has scanning threads, so that a slow disk always has reads to
// serve, and a worker takes a turn only to scan what it has read.
#pragma once

#include <condition_variable>
#include <mutex>

#include "engine/threads/StopRequest.h"

namespace korvane {

class ScanTurns {
 public:
  // No turn is handed out once `stop` is requested.
  ScanTurns(unsigned turns, const StopRequest& stop);

  // Waits for a free turn. False, without a turn, once stopped.
  bool Take();
  void Give();

 private:
  const StopRequest& stop_;
  std::mutex mutex_;
  std::condition_variable freed_;
  unsigned free_;
  unsigned waiting_ = 0;
  const StopRequest::Subscription wake_;
};

// One worker's turn, given back on every way out.
class HeldTurn {
 public:
  HeldTurn() = default;
  explicit HeldTurn(ScanTurns* turns) : turns_(turns) {}
  ~HeldTurn() { Give(); }
  HeldTurn(const HeldTurn&) = delete;
  HeldTurn& operator=(const HeldTurn&) = delete;

  bool Held() const { return held_; }
  // From now on shares `turns` (null: scans without a turn); gives back the
  // turn held, if any.
  void Share(ScanTurns* turns) {
    Give();
    turns_ = turns;
  }
  // False when the search stopped. Always true without turns to share.
  bool Take() {
    if (!turns_ || held_) return true;
    held_ = turns_->Take();
    return held_;
  }
  void Give() {
    if (held_) turns_->Give();
    held_ = false;
  }

 private:
  ScanTurns* turns_ = nullptr;
  bool held_ = false;
};

}  // namespace korvane
