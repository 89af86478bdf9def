// The files of a search in the walk's order, from the moment the walker finds
// one until its hits have all been handed to the sink. Workers scan files in
// any order and publish each file's hits in chunks as they find them; the
// delivery hands them on file by file in the walk's order, starting a file's
// hits while the file is still being scanned.
//
// Work ahead of the sink is bounded by SearchLimits: adding a file waits while
// FilesAhead files are undelivered (and then until half of them are
// delivered), publishing a chunk while BufferedBytes of hits are (but for the file at the head of
// the order, which always gets on, so that the delivery never waits for a worker that waits for
// room).
//
// The walker adds files and the workers finish them in batches, one lock for
// each: a search of many small files passes hundreds of thousands of them a
// second. Every wait ends by itself once `stopping` is requested.
// Thread-safe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/hits/HitChunk.h"
#include "engine/hits/HitSink.h"
#include "engine/search/SearchTypes.h"
#include "engine/threads/ScanTurns.h"
#include "engine/threads/StopRequest.h"

namespace korvane {

class OrderedHandOff {
 public:
  // One file of the walk. Its storage is kept for later files once its hits
  // have been delivered, so nothing may touch it after Finish.
  class File {
   public:
    const std::string& Path() const { return path_; }

   private:
    friend class OrderedHandOff;
    std::string path_;
    uint64_t place_ = 0;           // in the walk's order, counted from 0
    std::deque<HitChunk> chunks_;  // published, not yet delivered
    size_t bytes_ = 0;             // of chunks_
    // Scanned to its end (or to an error): set with or without the lock.
    std::atomic<bool> done_{false};
    std::exception_ptr error_;  // what ended its scan, if anything did; written before done_
  };

  // A file scanned, to its end or to `error`.
  struct Finished {
    File* file;
    std::exception_ptr error;
  };

  // How a delivery of what is ready left off.
  enum class Delivery {
    Waiting,      // everything ready has been delivered; more is to come
    BudgetSpent,  // the rows asked for have been delivered; more may be ready
    Ended,        // every hit has been delivered, or the search is stopping
  };

  // `ready` (if any) is called whenever the delivery has something new to do
  // (hits at the head of the order, a file finished, the end, the stop), on
  // the thread that made it so and under the hand-off's lock: it must return
  // at once and not call back (setting an event, posting a message).
  OrderedHandOff(const SearchLimits& limits, const StopRequest& stopping,
                 std::function<void()> ready = nullptr);
  OrderedHandOff(const OrderedHandOff&) = delete;
  OrderedHandOff& operator=(const OrderedHandOff&) = delete;

  // The walker: the next file in the walk's order, once fewer than FilesAhead
  // are undelivered. Null once the search is stopping.
  File* Add(const std::string& path);
  // The same for several files at once, appended to `added` in their order,
  // once there is room for all of them (ask for no more than FilesAhead).
  // False, adding none, once the search is stopping.
  bool Add(std::span<const std::string> paths, std::vector<File*>& added);
  // The walker, at its end: `error` (if any) ends the hits after every file
  // added before it.
  void EndWalk(std::exception_ptr error);

  // A worker: the next chunk of the file's hits, once there is room for it.
  // While it waits for room it gives up `turn` (the file at the head may need
  // it to move on) and takes it again. False once the search is stopping.
  // `earlier` are files the worker finished before this one and has not
  // reported yet: they are reported first, by Finish (the delivery may
  // be waiting for them to make room).
  bool Publish(File& file, HitChunk&& chunk, HeldTurn& turn,
               std::vector<Finished>* earlier = nullptr);
  // A worker: the files are scanned, each to its end or to its error, which
  // the delivery throws after the file's hits. Takes the lock only where one
  // of them may be the head of the order.
  void Finish(std::span<const Finished> files);

  // The calling thread: hands every file's hits to `sink` in the walk's order
  // until the walk has ended and all are delivered (then throws the walk's
  // error, if any), a file ended in an error (thrown after its hits), or the
  // search is stopping.
  void Deliver(ChunkSink& sink);
  // The same without waiting: hands on what is ready now, whole chunks until
  // at least `mostRows` rows (or all there are), and says why it stopped.
  // Throws where Deliver throws. Deliver is this and a wait, so that both
  // give the same hits in the same order.
  Delivery DeliverReady(ChunkSink& sink, size_t mostRows);
  // The walk has ended and every file added is scanned: what is left is
  // delivery alone.
  bool AllFound();

 private:
  bool IsHead(const File& file) const { return files_.front().get() == &file; }
  // Drops the finished files at the head of the order that have nothing to
  // deliver, so that the delivery is woken only for hits, errors and the end.
  void RetireQuietHeads();
  void Retire();  // the head
  void HeadChanged();
  void WakeDeliveryIfDue();
  void WakeDelivery();
  // Under the lock: the delivery has something to do.
  bool DeliveryDue() const;
  // Under mutex_.
  File* NewFile(const std::string& path);

  const SearchLimits limits_;
  const StopRequest& stopping_;

  std::mutex mutex_;                    // taken with LockSoon: the walker takes it for every folder
  std::condition_variable progress_;    // the delivery: hits, a finished file, the end
  std::condition_variable room_;        // workers: the delivery moved on
  std::condition_variable walkerRoom_;  // the walker: files ahead down to walkerWakesAt_
  static constexpr size_t kWalkerNotWaiting = SIZE_MAX;
  size_t walkerWakesAt_ = kWalkerNotWaiting;
  std::deque<std::unique_ptr<File>> files_;  // undelivered, in walk order
  std::vector<std::unique_ptr<File>> spare_;
  uint64_t nextPlace_ = 0;
  // The place of the head of the order, changed under the lock and read by a
  // finish without it. A finish marks its files done and then reads this;
  // whoever makes a file the head writes this and then reads its mark: one
  // of the two sees the other, so a finished head is never missed.
  std::atomic<uint64_t> headPlace_{0};
  bool delivering_ = false;  // the head's hits are being handed to the sink
  size_t bufferedBytes_ = 0;
  bool walkDone_ = false;
  std::exception_ptr walkError_;
  const std::function<void()> ready_;
  const StopRequest::Subscription wake_;  // every wait, once the search is stopping
};

}  // namespace korvane
