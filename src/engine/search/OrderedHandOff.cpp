#include "engine/search/OrderedHandOff.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/threads/LockSoon.h"

namespace korvane {

OrderedHandOff::OrderedHandOff(const SearchLimits& limits, const StopRequest& stopping,
                               std::function<void()> ready)
    : limits_(limits), stopping_(stopping), ready_(std::move(ready)), wake_(stopping, [this] {
        auto lock = LockSoon(mutex_);
        WakeDelivery();
        room_.notify_all();
        walkerRoom_.notify_all();
      }) {}

OrderedHandOff::File* OrderedHandOff::NewFile(const std::string& path) {
  std::unique_ptr<File> file;
  if (spare_.empty()) {
    file = std::make_unique<File>();
  } else {
    file = std::move(spare_.back());
    spare_.pop_back();
  }
  file->path_.assign(path);
  file->place_ = nextPlace_++;
  File& added = *file;
  files_.push_back(std::move(file));
  if (files_.size() == 1) HeadChanged();
  return &added;
}

OrderedHandOff::File* OrderedHandOff::Add(const std::string& path) {
  std::vector<File*> added;
  return Add(std::span<const std::string>(&path, 1), added) ? added.front() : nullptr;
}

bool OrderedHandOff::Add(std::span<const std::string> paths, std::vector<File*>& added) {
  auto lock = LockSoon(mutex_);
  // However many are asked for, one at a time always gets on once the files
  // ahead are all delivered.
  const size_t room = std::max<size_t>(limits_.FilesAhead, paths.size());
  if (files_.size() + paths.size() > room) {
    // Once the files ahead are full, the walker waits until half of them are
    // delivered: woken for every folder's files delivered, it would take
    // turns with the workers a folder at a time, and on few processors every
    // turn is a switch of threads.
    const size_t wakeAt = std::min(room - paths.size(), room / 2);
    walkerWakesAt_ = wakeAt;
    walkerRoom_.wait(lock, [&] { return stopping_.Requested() || files_.size() <= wakeAt; });
    walkerWakesAt_ = kWalkerNotWaiting;
  }
  if (stopping_.Requested()) return false;
  for (const std::string& path : paths) added.push_back(NewFile(path));
  return true;
}

void OrderedHandOff::EndWalk(std::exception_ptr error) {
  auto lock = LockSoon(mutex_);
  walkDone_ = true;
  walkError_ = error;
  WakeDelivery();
}

bool OrderedHandOff::Publish(File& file, HitChunk&& chunk, HeldTurn& turn,
                             std::vector<Finished>* earlier) {
  const size_t bytes = chunk.Bytes();
  // The head keeps only a few chunks ahead of the delivery.
  const size_t headAhead = std::max(limits_.BufferedBytes / 4, limits_.ChunkBytes);
  const auto mayGo = [&] {
    if (stopping_.Requested()) return true;
    if (IsHead(file)) return file.bytes_ < headAhead;
    return bufferedBytes_ == 0 || bufferedBytes_ + bytes <= limits_.BufferedBytes;
  };
  if (earlier) {
    Finish(*earlier);
    earlier->clear();
  }
  bool gaveTurn = false;
  {
    auto lock = LockSoon(mutex_);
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
    if (IsHead(file)) WakeDelivery();
  }
  return !gaveTurn || turn.Take();
}

void OrderedHandOff::Finish(std::span<const Finished> files) {
  if (files.empty()) return;
  // Read before the marks: a file marked done may be delivered at once, and
  // its storage given to a later file.
  uint64_t first = UINT64_MAX, last = 0;
  for (const Finished& finished : files) {
    first = std::min(first, finished.file->place_);
    last = std::max(last, finished.file->place_);
    finished.file->error_ = finished.error;
  }
  for (const Finished& finished : files) finished.file->done_.store(true);
  // A file that is not the head now is seen done by whoever makes it the
  // head; only the head's finish has the delivery to wake.
  const uint64_t head = headPlace_.load();
  if (head < first || head > last) return;
  auto lock = LockSoon(mutex_);
  RetireQuietHeads();
  WakeDeliveryIfDue();
}

void OrderedHandOff::Deliver(ChunkSink& sink) {
  while (DeliverReady(sink, SIZE_MAX) != Delivery::Ended) {
    auto lock = LockSoon(mutex_);
    progress_.wait(lock, [this] { return DeliveryDue(); });
  }
}

OrderedHandOff::Delivery OrderedHandOff::DeliverReady(ChunkSink& sink, size_t mostRows) {
  std::deque<HitChunk> taken;
  size_t rows = 0;
  while (rows < mostRows) {
    File* head = nullptr;
    bool headDone = false;
    {
      auto lock = LockSoon(mutex_);
      if (stopping_.Requested()) return Delivery::Ended;
      if (files_.empty()) {
        if (!walkDone_) return Delivery::Waiting;
        if (walkError_) std::rethrow_exception(walkError_);
        return Delivery::Ended;
      }
      head = files_.front().get();
      if (head->chunks_.empty() && !head->done_) return Delivery::Waiting;
      // Whole chunks: a chunk split across calls would be copied once more.
      while (!head->chunks_.empty() && rows < mostRows) {
        HitChunk& chunk = head->chunks_.front();
        rows += chunk.Count();
        head->bytes_ -= chunk.Bytes();
        bufferedBytes_ -= chunk.Bytes();
        taken.push_back(std::move(chunk));
        head->chunks_.pop_front();
      }
      headDone = head->done_ && head->chunks_.empty();
      delivering_ = true;
      room_.notify_all();
    }
    // The head stays in place while its hits are handed on: nothing else
    // touches its path.
    for (HitChunk& chunk : taken) sink.AddChunk(std::move(chunk));
    taken.clear();
    if (headDone && head->error_) std::rethrow_exception(head->error_);
    auto lock = LockSoon(mutex_);
    delivering_ = false;
    if (headDone) Retire();
    RetireQuietHeads();
    room_.notify_all();
  }
  return Delivery::BudgetSpent;
}

bool OrderedHandOff::AllFound() {
  auto lock = LockSoon(mutex_);
  return walkDone_ &&
         std::all_of(files_.begin(), files_.end(),
                     [](const std::unique_ptr<File>& file) { return file->done_.load(); });
}

bool OrderedHandOff::DeliveryDue() const {
  if (stopping_.Requested()) return true;
  if (files_.empty()) return walkDone_;
  return !files_.front()->chunks_.empty() || files_.front()->done_;
}

void OrderedHandOff::Retire() {
  std::unique_ptr<File> file = std::move(files_.front());
  files_.pop_front();
  HeadChanged();
  if (files_.size() <= walkerWakesAt_) walkerRoom_.notify_one();
  file->chunks_.clear();
  file->bytes_ = 0;
  file->done_.store(false, std::memory_order_relaxed);
  file->error_ = nullptr;
  spare_.push_back(std::move(file));
}

void OrderedHandOff::HeadChanged() {
  // Before the new head's mark is read (by the caller, under the lock).
  headPlace_.store(files_.empty() ? nextPlace_ : files_.front()->place_);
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
  if (DeliveryDue()) WakeDelivery();
}

void OrderedHandOff::WakeDelivery() {
  progress_.notify_all();
  if (ready_) ready_();
}

}  // namespace korvane
