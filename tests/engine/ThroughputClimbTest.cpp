// The number of files in flight against simulated file systems, on a
// simulated clock: each model says how many files finish per second at a
// number in flight, with a little noise, and the climb must settle near the
// model's best number within a few intervals, and stay there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/flight/FilesInFlight.h"
#include "engine/flight/ThroughputClimb.h"

namespace korvane {
namespace {

using Time = ThroughputClimb::Time;

// Files finished per second with `level` files in flight.
using Model = std::function<double(unsigned level)>;

// A file server that serialises every call: more in flight only queue, and
// cost a little each.
double Serialising(unsigned level) {
  return 2000.0 / (1 + 0.01 * (level - 1));
}
// A fixed latency of 1 ms a file, and room for 32 at once.
double Parallel(unsigned level) {
  return std::min(level, 32u) * 1000.0;
}
// Files from memory: the two processors are the limit.
double FromMemory(unsigned level) {
  return std::min(level, 2u) * 40000.0;
}

// Deterministic noise: a factor within 1 +- `spread`.
class Noise {
 public:
  explicit Noise(double spread) : spread_(spread) {}
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const double unit = static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53);
    return 1 + spread_ * (2 * unit - 1);
  }

 private:
  uint64_t state_ = 12345;
  double spread_;
};

// Feeds the climb `files` ends of files of `bytes` each; `modelAt` gives the
// model for the file's number, so that a model can change part-way. Returns
// the limit after each interval.
std::vector<unsigned> Simulate(ThroughputClimb& climb, unsigned files, uint64_t bytes,
                               const std::function<Model(unsigned file)>& modelAt,
                               double spread = 0.1) {
  Noise noise(spread);
  std::vector<unsigned> limits;
  Time now{0};
  for (unsigned file = 0; file < files; ++file) {
    const double perSecond = modelAt(file)(climb.Limit()) * noise.Next();
    now += Time(static_cast<int64_t>(1e9 / perSecond));
    const unsigned intervals = climb.Intervals();
    climb.Finished(now, bytes);
    if (climb.Intervals() != intervals) limits.push_back(climb.Limit());
  }
  return limits;
}

// The first interval from which on the limit is within `near` at least
// `share` of the time, or the number of intervals when there is none.
size_t SettledFrom(const std::vector<unsigned>& limits, const std::vector<unsigned>& near,
                   double share = 0.8) {
  for (size_t from = 0; from < limits.size(); ++from) {
    const auto inside = std::count_if(limits.begin() + from, limits.end(), [&](unsigned limit) {
      return std::find(near.begin(), near.end(), limit) != near.end();
    });
    if (inside >= share * (limits.size() - from) &&
        std::find(near.begin(), near.end(), limits[from]) != near.end()) {
      return from;
    }
  }
  return limits.size();
}

std::string Trace(const std::vector<unsigned>& limits) {
  std::string text;
  for (unsigned limit : limits) text += std::to_string(limit) + " ";
  return text;
}

struct Case {
  const char* name;
  Model model;
  unsigned start;
  std::vector<unsigned> near;  // the best level and its neighbours on the ladder
  size_t within;               // intervals
};

TEST(ThroughputClimb, SettlesNearTheBestLevelOfEachFileSystem) {
  const Case cases[] = {
      {"serialising", Serialising, 2, {1}, 6},
      {"serialising, from many", Serialising, 64, {1}, 24},
      {"parallel up to 32", Parallel, 2, {24, 32, 48}, 14},
      {"from memory on two processors", FromMemory, 2, {2, 3}, 4},
      {"from memory, from one", FromMemory, 1, {2, 3}, 4},
  };
  for (const Case& c : cases) {
    ThroughputClimb climb(c.start, 64);
    const std::vector<unsigned> limits =
        Simulate(climb, 400000, 4096, [&](unsigned) { return c.model; });
    ASSERT_GT(limits.size(), 40u) << c.name;
    EXPECT_LE(SettledFrom(limits, c.near), c.within) << c.name << ": " << Trace(limits);
  }
}

// Noise of a third either way: the climb may not wander off on chance.
TEST(ThroughputClimb, NoiseDoesNotClimbWhereMoreGainNothing) {
  for (const Model& model : {Model(Serialising), Model(FromMemory)}) {
    ThroughputClimb climb(2, 64);
    const std::vector<unsigned> limits = Simulate(
        climb, 60000, 4096, [&](unsigned) { return model; }, 0.33);
    const unsigned most = *std::max_element(limits.begin() + 10, limits.end());
    EXPECT_LE(most, 4u) << Trace(limits);
  }
}

// A file system whose nature changes in the middle of the search: the
// climb leaves the old best level for the new one.
TEST(ThroughputClimb, FollowsAFileSystemThatChanges) {
  struct Change {
    const char* name;
    Model before, after;
    std::vector<unsigned> nearAfter;
    size_t within;
  };
  const Change changes[] = {
      {"parallel, then serialising", Parallel, Serialising, {1}, 16},
      {"serialising, then parallel", Serialising, Parallel, {24, 32, 48}, 48},
  };
  for (const Change& c : changes) {
    ThroughputClimb climb(2, 64);
    constexpr unsigned kHalf = 30000;
    const std::vector<unsigned> limits = Simulate(
        climb, 2 * kHalf, 4096, [&](unsigned file) { return file < kHalf ? c.before : c.after; });
    // The intervals of the first half, counted as they were measured.
    ThroughputClimb again(2, 64);
    const size_t firstHalf =
        Simulate(again, kHalf, 4096, [&](unsigned) { return c.before; }).size();
    const std::vector<unsigned> after(limits.begin() + firstHalf, limits.end());
    ASSERT_GT(after.size(), 40u) << c.name;
    EXPECT_LE(SettledFrom(after, c.nearAfter), c.within) << c.name << ": " << Trace(after);
  }
}

// Large files are work too: a file system that serves more bytes a second
// with more files in flight is climbed on the bytes, though few files end.
TEST(ThroughputClimb, CountsTheBytesOfLargeFiles) {
  ThroughputClimb climb(1, 64);
  // 4 MiB files at 100 MB/s per file in flight, up to 8 at once.
  const std::vector<unsigned> limits = Simulate(climb, 3000, 4u << 20, [](unsigned) {
    return [](unsigned level) { return std::min(level, 8u) * 25.0; };
  });
  EXPECT_LE(SettledFrom(limits, {6, 8, 12}), 10u) << Trace(limits);
}

TEST(ThroughputClimb, StaysWithinOneAndTheMost) {
  for (const unsigned most : {1u, 2u, 5u, 64u}) {
    ThroughputClimb climb(most + 3, most);
    EXPECT_EQ(climb.Limit(), most);
    const std::vector<unsigned> limits = Simulate(
        climb, 20000, 4096, [](unsigned) { return [](unsigned level) { return level * 1000.0; }; });
    for (const unsigned limit : limits) {
      EXPECT_GE(limit, 1u);
      EXPECT_LE(limit, most);
    }
    // More always pays here: the climb ends at the most, and leaves it only
    // to try the level below now and then.
    EXPECT_LE(SettledFrom(limits, {most}), limits.size() / 2) << Trace(limits);
  }
}

// Feeds files that finish at `perSecond` until one interval has been
// measured (or a level change has made the climb start afresh).
void OneInterval(ThroughputClimb& climb, Time& now, double perSecond) {
  const unsigned intervals = climb.Intervals();
  for (int file = 0; file < 100000 && climb.Intervals() == intervals; ++file) {
    now += Time(static_cast<int64_t>(1e9 / perSecond));
    climb.Finished(now, 0);
  }
}

// Settles at the start and measures until the climb probes the level above,
// the files finishing at `perSecond(level)`.
void UntilItProbesUp(ThroughputClimb& climb, Time& now,
                     const std::function<double(unsigned level)>& perSecond) {
  const unsigned start = climb.Limit();
  for (int i = 0; i < 100 && climb.Limit() <= start; ++i) {
    OneInterval(climb, now, perSecond(climb.Limit()));
  }
  ASSERT_GT(climb.Limit(), start);
}
void UntilItProbesUp(ThroughputClimb& climb, Time& now, double perSecond) {
  UntilItProbesUp(climb, now, [perSecond](unsigned) { return perSecond; });
}

// Each step of the rule, on exact rates: a step up is kept only once it has
// won twice in a row (one lucky interval is not enough), goes on up after
// that, and is left for the level it came from on a loss.
TEST(ThroughputClimb, AStepUpIsKeptOnlyAfterItsConfirmingSecondWin) {
  struct Case {
    const char* name;
    std::vector<double> probeRates;  // of the level above, interval by interval
    unsigned expected;               // the limit after them
  };
  constexpr double kRate = 10000;
  const Case cases[] = {
      {"won once, then lost", {2 * kRate, kRate}, 2},
      {"lost at once", {kRate}, 2},
      {"won twice", {2 * kRate, 2 * kRate}, 4},
  };
  for (const Case& c : cases) {
    ThroughputClimb climb(2, 64);
    Time now{0};
    UntilItProbesUp(climb, now, kRate);
    ASSERT_EQ(climb.Limit(), 3u) << c.name;
    for (const double rate : c.probeRates) OneInterval(climb, now, rate);
    EXPECT_EQ(climb.Limit(), c.expected) << c.name;
  }
}

// A step up is kept only after two winning intervals in a row, whatever the
// probes before it did (a win that a loss followed, a loss at once): a win
// never carries over to a later probe. Between probes every level from 2 up
// finishes as much and the one below less, so the climb settles at 2, each
// probe down goes back and each probe up goes to 3.
TEST(ThroughputClimb, AStepUpIsKeptOnlyAfterTwoWinsInARowWhateverCameBefore) {
  constexpr double kRate = 10000, kWin = 2 * kRate, kLoss = kRate;
  const auto settled = [](unsigned level) { return level >= 2 ? kRate : kRate / 2; };
  struct Case {
    const char* name;
    std::vector<std::vector<double>> before;  // earlier probes up that lost, interval by interval
    std::vector<double> probeRates;           // of the last probe up
    unsigned expected;                        // the limit after them
  };
  const Case cases[] = {
      {"one win after a win and a loss", {{kWin, kLoss}}, {kWin}, 3},
      {"a win and a loss after a win and a loss", {{kWin, kLoss}}, {kWin, kLoss}, 2},
      {"two wins after a win and a loss", {{kWin, kLoss}}, {kWin, kWin}, 4},
      {"one win after a loss at once", {{kLoss}}, {kWin}, 3},
      {"one win after a win, a loss and a loss at once", {{kWin, kLoss}, {kLoss}}, {kWin}, 3},
      {"one win after twice a win and a loss", {{kWin, kLoss}, {kWin, kLoss}}, {kWin}, 3},
  };
  for (const Case& c : cases) {
    ThroughputClimb climb(2, 64);
    Time now{0};
    for (const std::vector<double>& probe : c.before) {
      UntilItProbesUp(climb, now, settled);
      ASSERT_EQ(climb.Limit(), 3u) << c.name;
      for (const double rate : probe) OneInterval(climb, now, rate);
      ASSERT_EQ(climb.Limit(), 2u) << c.name;
    }
    UntilItProbesUp(climb, now, settled);
    ASSERT_EQ(climb.Limit(), 3u) << c.name;
    for (const double rate : c.probeRates) OneInterval(climb, now, rate);
    EXPECT_EQ(climb.Limit(), c.expected) << c.name;
  }
}

// The bounds FilesInFlight sets: no level outside them is tried, and a limit
// outside them moves to the nearest level within.
TEST(ThroughputClimb, KeepsWithinTheBoundsItIsGiven) {
  struct Case {
    unsigned start, least, most;
    unsigned limitAtOnce;  // after Keep
  };
  const Case cases[] = {
      {2, 2, 2, 2}, {8, 1, 4, 4}, {8, 2, 2, 2}, {2, 4, 64, 4}, {15, 15, 15, 15}, {15, 1, 40, 15},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.start) + " kept in " + std::to_string(c.least) +
                             ".." + std::to_string(c.most);
    for (const Model& model : {Model(Parallel), Model(Serialising)}) {
      ThroughputClimb climb(c.start, 64);
      climb.Keep(c.least, c.most);
      EXPECT_EQ(climb.Limit(), c.limitAtOnce) << name;
      const std::vector<unsigned> limits =
          Simulate(climb, 60000, 4096, [&](unsigned) { return model; });
      ASSERT_GT(limits.size(), 10u) << name;
      for (const unsigned limit : limits) {
        EXPECT_GE(limit, std::min(c.least, c.limitAtOnce)) << name << ": " << Trace(limits);
        EXPECT_LE(limit, c.most) << name << ": " << Trace(limits);
      }
    }
  }
}

// A step beside the start of a few percent only would never stand out of the
// noise: the first step up from any start is a step of the ladder.
TEST(ThroughputClimb, TheFirstStepUpIsAStepOfTheLadder) {
  for (const unsigned start : {2u, 3u, 8u, 15u, 24u, 33u}) {
    ThroughputClimb climb(start, 64);
    Time now{0};
    UntilItProbesUp(climb, now, 10000);
    EXPECT_GE(4 * climb.Limit(), 5 * start) << "from " << start << " to " << climb.Limit();
  }
}

// Files in flight for a given time, against the processor time they used:
// those that keep the threads busy, never fewer than the threads.
TEST(FilesInFlight, TheFilesThatKeepTheThreadsBusy) {
  using std::chrono::milliseconds;
  struct Case {
    unsigned threads;
    milliseconds inFlight, processor;
    unsigned files;
  };
  const Case cases[] = {
      {2, milliseconds(200), milliseconds(300), 2},   // from memory: busier than the files
      {2, milliseconds(200), milliseconds(200), 2},   // every file on a processor all along
      {2, milliseconds(200), milliseconds(100), 4},   // half the time waiting
      {8, milliseconds(800), milliseconds(100), 64},  // a slow disk
      {15, milliseconds(150), milliseconds(140), 16},
      {2, milliseconds(0), milliseconds(100), 2},  // nothing measured
      {2, milliseconds(100), milliseconds(0), ~0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilesThatKeepThreadsBusy(c.threads, c.inFlight, c.processor), c.files)
        << c.threads << " threads, " << c.inFlight.count() << " ms in flight, "
        << c.processor.count() << " ms of processor time";
  }
}

// Processors busier than the files in flight: the number stays at the
// threads however the files finish, and no turns are shared.
std::chrono::nanoseconds AlwaysBusy() {
  static std::atomic<int64_t> used{0};
  return std::chrono::seconds(used += 100);
}

TEST(FilesInFlight, StaysAtTheThreadsWhileTheProcessorsAreBusy) {
  StopRequest stop;
  FilesInFlight inFlight(2, 64, false, stop, AlwaysBusy);
  for (int file = 0; file < 400; ++file) {
    inFlight.Opened();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    inFlight.Finished(4096);
    ASSERT_EQ(inFlight.Limit(), 2u) << "after " << file << " files";
    ASSERT_EQ(inFlight.TurnsNow(), nullptr);
  }
}

// Processors that wait for the files all along (a disk or a server that
// takes milliseconds a call): the first measurement moves the files in
// flight at once to those that keep the threads busy, here the most, and
// not a step of the ladder at a time.
std::chrono::nanoseconds NeverBusy() {
  return std::chrono::nanoseconds(0);
}

TEST(FilesInFlight, LeapsToTheFilesThatKeepWaitingProcessorsBusy) {
  StopRequest stop;
  FilesInFlight inFlight(2, 64, false, stop, NeverBusy);
  const unsigned start = inFlight.Limit();
  ASSERT_EQ(start, 2u);
  for (int file = 0; file < 400 && inFlight.Limit() == start; ++file) {
    inFlight.Opened();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    inFlight.Finished(4096);
  }
  EXPECT_EQ(inFlight.Limit(), 64u);
  EXPECT_NE(inFlight.TurnsNow(), nullptr);
}

}  // namespace
}  // namespace korvane
