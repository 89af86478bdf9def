/*
 * Queues files in walk order between the walker, the workers and the delivering thread, with the
 * shared state under one mutex. Add appends a file, Publish and Finish fill it in, and Deliver
 * empties the one at the front and retires it for reuse. `progress_` wakes the delivery, `room_`
 * those who wait for it to move on. For each file, Add comes first and Finish last.
 */
#include "engine/search/OrderedHandOff.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace korvane {

OrderedHandOff::OrderedHandOff(const SearchLimits& limits, const StopRequest& stopping)
    : limits_(limits), stopping_(stopping) {}

OrderedHandOff::File* OrderedHandOff::Add(const std::string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return stopping_.Requested() || files_.size() < limits_.FilesAhead; });
  if (stopping_.Requested()) return nullptr;
  std::unique_ptr<File> file;
  if (spare_.empty()) {
    file = std::make_unique<File>();
  } else {
    file = std::move(spare_.back());
    spare_.pop_back();
  }
  file->path_.assign(path);
  File& added = *file;
  files_.push_back(std::move(file));
  return &added;
}

void OrderedHandOff::EndWalk(std::exception_ptr error) {
  std::lock_guard<std::mutex> lock(mutex_);
  walkDone_ = true;
  walkError_ = error;
  progress_.notify_all();
}

bool OrderedHandOff::Publish(File& file, HitChunk&& chunk, HeldTurn& turn) {
  const size_t bytes = chunk.Bytes();
  // The head keeps only a few chunks ahead of the delivery.
  const size_t headAhead = std::max(limits_.BufferedBytes / 4, limits_.ChunkBytes);
  // With BufferedBytes 8000 and ChunkBytes 1000, the head may add a chunk while it holds under
  // 2000 bytes, whatever the others hold. Another file waits if 7500 bytes are buffered and its
  // chunk has 600, but a chunk of any size goes when nothing is buffered.
  const auto mayGo = [&] {
    if (stopping_.Requested()) return true;
    if (IsHead(file)) return file.bytes_ < headAhead;
    return bufferedBytes_ == 0 || bufferedBytes_ + bytes <= limits_.BufferedBytes;
  };
  bool gaveTurn = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!mayGo()) {
      if (turn.Held()) {
        lock.unlock();
        turn.Give();
        gaveTurn = true;
        lock.lock();
      }
      room_.wait(lock, mayGo);
    }
    if (stopping_.Requested()) return false;
    file.chunks_.push_back(std::move(chunk));
    file.bytes_ += bytes;
    bufferedBytes_ += bytes;
    if (IsHead(file)) progress_.notify_all();
  }
  // The turn is taken back with the mutex released, so that waiting for it holds up neither the
  // delivery nor other workers.
  return !gaveTurn || turn.Take();
}

void OrderedHandOff::Finish(File& file, std::exception_ptr error) {
  std::lock_guard<std::mutex> lock(mutex_);
  file.done_ = true;
  file.error_ = error;
  // Only the head of the order can wake the delivery.
  if (IsHead(file)) {
    // If A ends without hits and B behind it already has, both go here, unless a delivery is under
    // way; the delivery is then woken if C, now at the front, has chunks.
    RetireQuietHeads();
    WakeDeliveryIfDue();
  }
}

void OrderedHandOff::Deliver(HitSink& sink) {
  constexpr auto kStopPoll = std::chrono::milliseconds(20);
  std::deque<HitChunk> taken;
  for (;;) {
    File* head = nullptr;
    bool headDone = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        if (stopping_.Requested()) return;
        if (!files_.empty()) {
          head = files_.front().get();
          if (!head->chunks_.empty() || head->done_) break;
        } else if (walkDone_) {
          if (walkError_) std::rethrow_exception(walkError_);
          return;
        }
        progress_.wait_for(lock, kStopPoll);
      }
      taken.swap(head->chunks_);
      bufferedBytes_ -= head->bytes_;
      head->bytes_ = 0;
      // Read under the same lock as the swap: a file that is done gets no more chunks, so `taken`
      // then holds its last ones.
      headDone = head->done_;
      delivering_ = true;
      room_.notify_all();
    }
    // The head stays in place while its hits are handed on: nothing else
    // touches its path.
    for (HitChunk& chunk : taken) sink.AddChunk(std::move(chunk));
    taken.clear();
    if (headDone && head->error_) std::rethrow_exception(head->error_);
    std::lock_guard<std::mutex> lock(mutex_);
    delivering_ = false;
    if (headDone) Retire();
    // If the head finished while the sink ran, `headDone` is still false and Finish left the file
    // in place; with no error and no new chunks it goes here.
    RetireQuietHeads();
    room_.notify_all();
  }
}

void OrderedHandOff::WakeAll() {
  // Under the lock, so that a wait that has just found the search going on
  // is already waiting when it is woken.
  std::lock_guard<std::mutex> lock(mutex_);
  progress_.notify_all();
  room_.notify_all();
}

void OrderedHandOff::Retire() {
  std::unique_ptr<File> file = std::move(files_.front());
  files_.pop_front();
  file->chunks_.clear();
  file->bytes_ = 0;
  file->done_ = false;
  file->error_ = nullptr;
  spare_.push_back(std::move(file));
}

void OrderedHandOff::RetireQuietHeads() {
  if (delivering_) return;  // the delivery retires its head itself
  bool retired = false;
  while (!files_.empty()) {
    const File& head = *files_.front();
    // A head with an error stays, so that Deliver comes to it in its turn and throws the error.
    if (!head.done_ || !head.chunks_.empty() || head.error_) break;
    Retire();
    retired = true;
  }
  if (retired) room_.notify_all();
}

void OrderedHandOff::WakeDeliveryIfDue() {
  const bool due =
      files_.empty() ? walkDone_ : !files_.front()->chunks_.empty() || files_.front()->done_;
  if (due) progress_.notify_all();
}

}  // namespace korvane
