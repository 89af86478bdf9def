// The ordered hand-off on its own, driven by real threads: files finished in
// any order come out in the walk's order, the bounds on work ahead hold
// without ever blocking the head of the order, errors end the delivery where
// they stand, and a stop wakes every wait.
#include "engine/search/OrderedHandOff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/RecordingSink.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::RecordingSink;
using test::Row;

// Long enough for a thread that is not blocked to get on, on a loaded machine.
constexpr auto kSettle = 100ms;
// Far longer than any step here takes: a wait this long is a hang.
constexpr auto kHang = 20s;

HitChunk ChunkOf(const std::string& path, std::vector<int64_t> lines) {
  HitChunk chunk;
  for (int64_t line : lines) chunk.Add(SearchHit{path, line, "text"});
  return chunk;
}

std::vector<Row> RowsOf(const std::string& path, std::vector<int64_t> lines) {
  std::vector<Row> rows;
  for (int64_t line : lines) rows.push_back(Row{path, line, "text"});
  return rows;
}

// One file scanned, reported as a worker reports a batch of one.
void Finish(OrderedHandOff& handOff, OrderedHandOff::File& file, std::exception_ptr error) {
  const OrderedHandOff::Finished finished[] = {{&file, error}};
  handOff.Finish(finished);
}

template <typename T>
bool Returned(std::future<T>& future, std::chrono::milliseconds within) {
  return future.wait_for(within) == std::future_status::ready;
}

// Ends every wait when a test leaves early, so that a failure does not hang
// in the destructors of the futures declared before it.
struct StopOnExit {
  ~StopOnExit() { stopping.Request(); }
  StopRequest& stopping;
  OrderedHandOff& handOff;
};

struct HandOff {
  explicit HandOff(SearchLimits limits = {})
      : handOff(limits, stopping, [this] { ++notifications; }) {}
  OrderedHandOff::File& Add(const std::string& path) {
    OrderedHandOff::File* file = handOff.Add(path);
    if (!file) throw std::logic_error("added while stopping");
    return *file;
  }
  void Publish(OrderedHandOff::File& file, std::vector<int64_t> lines) {
    HeldTurn noTurns;
    ASSERT_TRUE(handOff.Publish(file, ChunkOf(file.Path(), lines), noTurns));
  }
  // Calls of the hand-off's notification: under its lock, so a plain count.
  int notifications = 0;
  StopRequest stopping;
  OrderedHandOff handOff;
};

TEST(OrderedHandOff, FilesFinishedInAnyOrderComeOutInTheWalksOrder) {
  HandOff h;
  OrderedHandOff::File& a = h.Add("a");
  OrderedHandOff::File& b = h.Add("b");
  OrderedHandOff::File& c = h.Add("c");
  OrderedHandOff::File& quiet = h.Add("quiet");
  h.Publish(c, {5});
  Finish(h.handOff, c, nullptr);
  Finish(h.handOff, quiet, nullptr);
  h.Publish(b, {3, 4});
  Finish(h.handOff, b, nullptr);
  h.Publish(a, {1});
  h.Publish(a, {2});
  Finish(h.handOff, a, nullptr);
  h.handOff.EndWalk(nullptr);

  RecordingSink sink;
  h.handOff.Deliver(sink);
  std::vector<Row> expected = RowsOf("a", {1, 2});
  for (const Row& row : RowsOf("b", {3, 4})) expected.push_back(row);
  expected.push_back(Row{"c", 5, "text"});
  EXPECT_EQ(sink.rows, expected);
}

// Workers mark files done without the hand-off's lock while the head of the
// order moves on under it: a file that becomes the head just as it is marked
// must still be seen, or the delivery waits for ever. Four threads finish
// interleaved files from the back, in pairs, while the delivery runs.
TEST(OrderedHandOff, FilesFinishedOnManyThreadsAsTheHeadMovesAreAllDelivered) {
  constexpr int kRounds = 300, kFiles = 96, kWorkers = 4;
  for (int round = 0; round < kRounds; ++round) {
    HandOff h;
    std::vector<OrderedHandOff::File*> files;
    std::vector<Row> expected;
    for (int i = 0; i < kFiles; ++i) {
      files.push_back(&h.Add("f" + std::to_string(i)));
      if (i % 3 == 0) expected.push_back(Row{files.back()->Path(), i, "text"});
    }
    h.handOff.EndWalk(nullptr);
    RecordingSink sink;
    std::future<void> delivery = std::async(std::launch::async, [&] { h.handOff.Deliver(sink); });
    StopOnExit unblock{h.stopping, h.handOff};
    std::vector<std::future<void>> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
      workers.push_back(std::async(std::launch::async, [&, worker] {
        std::vector<OrderedHandOff::Finished> pair;
        for (int i = kFiles - 1 - worker; i >= 0; i -= kWorkers) {
          if (i % 3 == 0) h.Publish(*files[i], {i});
          pair.push_back({files[i], nullptr});
          if (pair.size() == 2 || i < kWorkers) {
            h.handOff.Finish(pair);
            pair.clear();
          }
        }
      }));
    }
    for (std::future<void>& worker : workers) ASSERT_TRUE(Returned(worker, kHang));
    ASSERT_TRUE(Returned(delivery, kHang)) << "round " << round;
    ASSERT_EQ(sink.rows, expected) << "round " << round;
  }
}

// The head's hits are delivered as they are published, before the file is
// finished and before any later file.
TEST(OrderedHandOff, TheHeadsHitsGoOutWhileItIsStillBeingScanned) {
  HandOff h;
  OrderedHandOff::File& head = h.Add("head");
  h.Add("next");
  struct SignallingSink final : HitSink {
    void Add(const SearchHit& hit) override {
      rows.push_back(Row{std::string(hit.Path), hit.LineNumber, std::string(hit.LineText)});
      if (rows.size() == 1) first.set_value();
    }
    std::vector<Row> rows;
    std::promise<void> first;
  } sink;
  std::future<void> firstRow = sink.first.get_future();
  std::future<void> delivery = std::async(std::launch::async, [&] { h.handOff.Deliver(sink); });
  StopOnExit unblock{h.stopping, h.handOff};
  h.Publish(head, {7});
  ASSERT_TRUE(Returned(firstRow, kHang));
  h.stopping.Request();
  ASSERT_TRUE(Returned(delivery, kHang));
  EXPECT_EQ(sink.rows, RowsOf("head", {7}));
}

TEST(OrderedHandOff, AddingWaitsWhileFilesAheadAreUndelivered) {
  SearchLimits limits;
  limits.FilesAhead = 2;
  HandOff h(limits);
  OrderedHandOff::File& first = h.Add("first");
  h.Add("second");
  std::future<OrderedHandOff::File*> third =
      std::async(std::launch::async, [&] { return h.handOff.Add("third"); });
  StopOnExit unblock{h.stopping, h.handOff};
  EXPECT_FALSE(Returned(third, kSettle));
  // A finished file with nothing to deliver leaves the order at once.
  Finish(h.handOff, first, nullptr);
  ASSERT_TRUE(Returned(third, kHang));
  EXPECT_EQ(third.get()->Path(), "third");
}

// Once the files ahead are full, the walker gets on again only when half of
// them are delivered, not at every file: woken for each, it would take turns
// with the workers a folder at a time.
TEST(OrderedHandOff, AFullWalkerWaitsUntilHalfTheFilesAheadAreDelivered) {
  SearchLimits limits;
  limits.FilesAhead = 8;
  HandOff h(limits);
  std::vector<OrderedHandOff::File*> ahead;
  for (int i = 0; i < 8; ++i) ahead.push_back(&h.Add("f" + std::to_string(i)));
  std::future<OrderedHandOff::File*> ninth =
      std::async(std::launch::async, [&] { return h.handOff.Add("f8"); });
  StopOnExit unblock{h.stopping, h.handOff};
  EXPECT_FALSE(Returned(ninth, kSettle)) << "none delivered";
  for (int delivered = 0; delivered < 3; ++delivered) {
    Finish(h.handOff, *ahead[delivered], nullptr);
    EXPECT_FALSE(Returned(ninth, kSettle)) << delivered + 1 << " delivered";
  }
  Finish(h.handOff, *ahead[3], nullptr);
  ASSERT_TRUE(Returned(ninth, kHang));
  EXPECT_EQ(ninth.get()->Path(), "f8");
}

// The walker's batches count against the files ahead whole: whatever their
// size, a batch waits until all of it fits, so the files added and not yet
// delivered never exceed FilesAhead. A walker adds batches of every size up
// to the bound; the delivery finishes files in order, one at a time, only
// while the walker is in an Add, so that the walker reaches the bound again
// and again and waits there.
TEST(OrderedHandOff, TheFilesAheadNeverExceedTheirBoundWhateverTheSizeOfTheBatches) {
  constexpr size_t kBound = 8;
  constexpr int kBatches = 2000;
  SearchLimits limits;
  limits.FilesAhead = kBound;
  HandOff h(limits);
  StopOnExit unblock{h.stopping, h.handOff};
  std::mutex mutex;
  std::condition_variable changed;
  bool adding = false, walkDone = false;
  std::vector<OrderedHandOff::File*> added;  // in the walk's order
  // Counted before each Finish: never behind the files the hand-off let go.
  std::atomic<size_t> finishing{0};
  size_t most = 0;  // of the files ahead, counted at least as they were when a batch got on

  std::future<int> walker = std::async(std::launch::async, [&] {
    std::vector<std::string> paths;
    std::vector<OrderedHandOff::File*> batch;
    int batches = 0;
    for (; batches < kBatches; ++batches) {
      paths.assign(1 + (batches * 5) % kBound, "f");  // every size from 1 to the bound
      {
        std::lock_guard<std::mutex> lock(mutex);
        adding = true;
        changed.notify_all();
      }
      batch.clear();
      const bool gotOn = h.handOff.Add(paths, batch);
      std::lock_guard<std::mutex> lock(mutex);
      adding = false;
      if (!gotOn) break;
      added.insert(added.end(), batch.begin(), batch.end());
      most = std::max(most, added.size() - finishing.load());
    }
    std::lock_guard<std::mutex> lock(mutex);
    walkDone = true;
    changed.notify_all();
    return batches;
  });
  for (size_t next = 0;;) {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(
        changed.wait_for(lock, kHang, [&] { return walkDone || (adding && next < added.size()); }));
    if (walkDone) break;
    OrderedHandOff::File* const file = added[next++];
    lock.unlock();
    ++finishing;
    Finish(h.handOff, *file, nullptr);
  }
  ASSERT_TRUE(Returned(walker, kHang));
  EXPECT_EQ(walker.get(), kBatches);
  EXPECT_LE(most, kBound);
}

// A worker waiting for room gives up its turn to scan, which the head may
// need to move on; the head itself never waits while the delivery has
// nothing of it.
TEST(OrderedHandOff, TheHeadGetsOnWhileALaterFileWaitsForRoom) {
  SearchLimits limits;
  limits.BufferedBytes = 1;  // one chunk of a later file fills it
  limits.ChunkBytes = 1;
  HandOff h(limits);
  OrderedHandOff::File& head = h.Add("head");
  OrderedHandOff::File& later = h.Add("later");
  ScanTurns turns(1, h.stopping);
  HeldTurn laterTurn(&turns);
  ASSERT_TRUE(laterTurn.Take());

  h.Publish(later, {2});
  std::future<bool> waiting = std::async(std::launch::async, [&] {
    return h.handOff.Publish(later, ChunkOf("later", {3}), laterTurn);
  });
  EXPECT_FALSE(Returned(waiting, kSettle));
  std::future<void> headScan = std::async(std::launch::async, [&] {
    HeldTurn headTurn(&turns);
    ASSERT_TRUE(headTurn.Take());
    ASSERT_TRUE(h.handOff.Publish(head, ChunkOf("head", {1}), headTurn));
    Finish(h.handOff, head, nullptr);
  });
  StopOnExit unblockScans{h.stopping, h.handOff};
  ASSERT_TRUE(Returned(headScan, kHang));
  EXPECT_FALSE(Returned(waiting, kSettle));

  RecordingSink sink;
  std::future<void> delivery = std::async(std::launch::async, [&] { h.handOff.Deliver(sink); });
  StopOnExit unblockDelivery{h.stopping, h.handOff};
  ASSERT_TRUE(Returned(waiting, kHang));
  EXPECT_TRUE(waiting.get());
  EXPECT_TRUE(laterTurn.Held());  // taken again after the wait
  Finish(h.handOff, later, nullptr);
  h.handOff.EndWalk(nullptr);
  ASSERT_TRUE(Returned(delivery, kHang));
  std::vector<Row> expected = RowsOf("head", {1});
  for (const Row& row : RowsOf("later", {2, 3})) expected.push_back(row);
  EXPECT_EQ(sink.rows, expected);
}

TEST(OrderedHandOff, AnErrorEndsTheDeliveryAfterTheHitsBeforeIt) {
  struct Case {
    const char* name;
    bool fileFails;  // else the walk fails after both files
  };
  for (const Case& c : {Case{"a file's error", true}, Case{"the walk's error", false}}) {
    SCOPED_TRACE(c.name);
    HandOff h;
    OrderedHandOff::File& first = h.Add("first");
    OrderedHandOff::File& second = h.Add("second");
    h.Publish(second, {2});
    Finish(h.handOff, second, nullptr);
    h.Publish(first, {1});
    const auto error = std::make_exception_ptr(std::runtime_error("failed"));
    Finish(h.handOff, first, c.fileFails ? error : nullptr);
    h.handOff.EndWalk(c.fileFails ? nullptr : error);

    RecordingSink sink;
    EXPECT_THROW(h.handOff.Deliver(sink), std::runtime_error);
    std::vector<Row> expected = RowsOf("first", {1});
    if (!c.fileFails) expected.push_back(Row{"second", 2, "text"});
    EXPECT_EQ(sink.rows, expected);
  }
}

TEST(OrderedHandOff, AStopWakesEveryWait) {
  SearchLimits limits;
  limits.FilesAhead = 2;
  limits.BufferedBytes = 1;
  limits.ChunkBytes = 1;
  HandOff h(limits);
  h.Add("head");
  OrderedHandOff::File& later = h.Add("later");
  h.Publish(later, {1});

  std::future<OrderedHandOff::File*> adding =
      std::async(std::launch::async, [&] { return h.handOff.Add("third"); });
  std::future<bool> publishing = std::async(std::launch::async, [&] {
    HeldTurn noTurns;
    return h.handOff.Publish(later, ChunkOf("later", {2}), noTurns);
  });
  EXPECT_FALSE(Returned(adding, kSettle));
  EXPECT_FALSE(Returned(publishing, kSettle));

  h.stopping.Request();
  ASSERT_TRUE(Returned(adding, kHang));
  ASSERT_TRUE(Returned(publishing, kHang));
  EXPECT_EQ(adding.get(), nullptr);
  EXPECT_FALSE(publishing.get());
  RecordingSink sink;
  h.handOff.Deliver(sink);  // returns at once, delivering nothing
  EXPECT_TRUE(sink.rows.empty());
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

using Delivery = OrderedHandOff::Delivery;

// The same files, delivered a budget at a time without waiting: every budget
// gives the rows of one Deliver, says Waiting exactly where the head has
// nothing yet, and the notification marks every step that gives the delivery
// something to do.
TEST(OrderedHandOff, PiecewiseDeliveryGivesTheSameRowsAndIsNotifiedOfEachStep) {
  for (const size_t budget : {size_t{1}, size_t{2}, size_t{5}, SIZE_MAX}) {
    SCOPED_TRACE(budget);
    HandOff h;
    RecordingSink sink;
    EXPECT_EQ(h.handOff.DeliverReady(sink, budget), Delivery::Waiting);
    OrderedHandOff::File& first = h.Add("first");
    OrderedHandOff::File& second = h.Add("second");
    h.Publish(second, {5, 6});  // not the head: nothing to tell
    Finish(h.handOff, second, nullptr);
    EXPECT_EQ(h.notifications, 0);
    EXPECT_EQ(h.handOff.DeliverReady(sink, budget), Delivery::Waiting);

    h.Publish(first, {1, 2});
    EXPECT_EQ(h.notifications, 1);
    h.Publish(first, {3});
    EXPECT_EQ(h.notifications, 2);
    // Rows of the head so far, a budget at a time; the head is not done.
    Delivery left;
    int calls = 0;
    while ((left = h.handOff.DeliverReady(sink, budget)) == Delivery::BudgetSpent) ++calls;
    EXPECT_EQ(left, Delivery::Waiting);
    EXPECT_EQ(calls, budget == 1 ? 2 : budget == 2 ? 1 : 0);  // chunks of two rows and one
    EXPECT_EQ(sink.rows, RowsOf("first", {1, 2, 3}));

    Finish(h.handOff, first, nullptr);
    EXPECT_EQ(h.notifications, 3);
    OrderedHandOff::File& third = h.Add("third");
    h.Publish(third, {7});
    Finish(h.handOff, third, nullptr);
    h.handOff.EndWalk(nullptr);
    EXPECT_GE(h.notifications, 4);
    while ((left = h.handOff.DeliverReady(sink, budget)) == Delivery::BudgetSpent) {
    }
    EXPECT_EQ(left, Delivery::Ended);
    std::vector<Row> expected = RowsOf("first", {1, 2, 3});
    for (const Row& row : RowsOf("second", {5, 6})) expected.push_back(row);
    expected.push_back(Row{"third", 7, "text"});
    EXPECT_EQ(sink.rows, expected);

    const int before = h.notifications;
    h.stopping.Request();
    EXPECT_EQ(h.notifications, before + 1);
  }
}

// A notification made while the delivering thread is busy is kept for its
// next wait: a thread that publishes the head's hits one chunk at a time
// while the delivery waits on the notification alone gets them all through.
TEST(OrderedHandOff, APiecewiseDeliveryWaitingOnTheNotificationMissesNothing) {
  StopRequest stopping;
  std::mutex mutex;
  std::condition_variable changed;
  bool rung = false;
  OrderedHandOff handOff(SearchLimits{}, stopping, [&] {
    std::lock_guard<std::mutex> lock(mutex);
    rung = true;
    changed.notify_all();
  });
  constexpr int kFiles = 200;
  std::future<void> walking = std::async(std::launch::async, [&] {
    HeldTurn noTurns;
    for (int f = 0; f < kFiles; ++f) {
      OrderedHandOff::File* file = handOff.Add("f" + std::to_string(f));
      if (!file) return;
      handOff.Publish(*file, ChunkOf(file->Path(), {f}), noTurns);
      Finish(handOff, *file, nullptr);
    }
    handOff.EndWalk(nullptr);
  });
  RecordingSink sink;
  bool lost = false;
  for (;;) {
    const Delivery left = handOff.DeliverReady(sink, 1);
    if (left == Delivery::Ended) break;
    if (left == Delivery::BudgetSpent) continue;
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, kHang, [&] { return rung; })) {
      lost = true;
      break;
    }
    rung = false;
  }
  if (lost) stopping.Request();
  walking.get();
  EXPECT_FALSE(lost);
  ASSERT_EQ(sink.rows.size(), static_cast<size_t>(kFiles));
  for (int f = 0; f < kFiles; ++f) EXPECT_EQ(sink.rows[f].LineNumber, f);
}

// An error of a file or of the walk ends a piecewise delivery as it ends
// Deliver: thrown after the rows before it, at a budget of a row.
TEST(OrderedHandOff, AnErrorEndsAPiecewiseDeliveryAfterTheHitsBeforeIt) {
  for (const bool fileFails : {true, false}) {
    SCOPED_TRACE(fileFails ? "a file's error" : "the walk's error");
    HandOff h;
    OrderedHandOff::File& first = h.Add("first");
    OrderedHandOff::File& second = h.Add("second");
    h.Publish(first, {1});
    h.Publish(first, {2});
    h.Publish(second, {3});
    const auto error = std::make_exception_ptr(std::runtime_error("failed"));
    Finish(h.handOff, first, fileFails ? error : nullptr);
    Finish(h.handOff, second, nullptr);
    h.handOff.EndWalk(fileFails ? nullptr : error);
    RecordingSink sink;
    EXPECT_THROW(while (h.handOff.DeliverReady(sink, 1) != Delivery::Ended){}, std::runtime_error);
    std::vector<Row> expected = RowsOf("first", {1, 2});
    if (!fileFails) expected.push_back(Row{"second", 3, "text"});
    EXPECT_EQ(sink.rows, expected);
  }
}

}  // namespace
}  // namespace korvane
