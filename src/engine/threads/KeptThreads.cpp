#include "engine/threads/KeptThreads.h"

#include <thread>
#include <utility>

namespace korvane {

KeptThreads& KeptThreads::Of(ThreadStart start) {
  // Never destroyed: a kept thread may wait on its own until the very end.
  static auto* const mutex = new std::mutex();
  static auto* const all = new std::vector<KeptThreads*>();
  std::lock_guard<std::mutex> lock(*mutex);
  for (KeptThreads* kept : *all) {
    if (kept->start_ == start) return *kept;
  }
  all->push_back(new KeptThreads(start));
  return *all->back();
}

void KeptThreads::Run(std::function<void()> part) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!waiting_.empty()) {
      Idle* const thread = waiting_.back();
      waiting_.pop_back();
      thread->part = std::move(part);
      thread->given.notify_one();
      return;
    }
    // Counted before it runs: its first wait may come before this returns.
    ++started_;
  }
  std::function<void()> serve = [this, first = std::move(part)]() mutable {
    Serve(std::move(first));
  };
  try {
    std::thread thread = start_ ? start_(std::move(serve)) : std::thread(std::move(serve));
    if (thread.joinable()) thread.detach();
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    --started_;
    throw;
  }
}

size_t KeptThreads::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.size();
}

size_t KeptThreads::Busy() {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_ - waiting_.size();
}

void KeptThreads::Serve(std::function<void()> first) {
  std::function<void()> part = std::move(first);
  for (;;) {
    part();
    part = nullptr;  // what it holds goes before the wait, not with the next part
    Idle waiting;
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_.push_back(&waiting);
    waiting.given.wait(lock, [&] { return waiting.part != nullptr; });
    part = std::move(waiting.part);
  }
}

}  // namespace korvane
