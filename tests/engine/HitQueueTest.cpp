// The hand-over from the search's thread to the window's: hits come out in
// the order they went in, chunks come out whole, a full queue holds the search
// back, and a stopped search is no longer held.
#include "engine/hits/HitQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace korvane {
namespace {

SearchHit NumberedHit(int i, std::string& path, std::string& text) {
  path = "p" + std::to_string(i / 10);
  text = "text " + std::to_string(i);
  return SearchHit{path, i, text};
}

// Hits 0..999, every third group of seven added one by one, the others as
// chunks of seven.
void AddNumberedHits(HitQueue& queue) {
  std::string path, text;
  for (int first = 0; first < 1000; first += 7) {
    const int end = std::min(first + 7, 1000);
    if ((first / 7) % 3 == 0) {
      for (int i = first; i < end; ++i) queue.Add(NumberedHit(i, path, text));
    } else {
      HitChunk chunk;
      for (int i = first; i < end; ++i) chunk.Add(NumberedHit(i, path, text));
      queue.AddChunk(std::move(chunk));
    }
  }
}

TEST(HitQueue, HandsHitsOnInOrderAndWaitsWhenFull) {
  StopRequest stop;
  HitQueue queue(stop, 64);
  std::thread producer([&] { AddNumberedHits(queue); });
  int next = 0;
  while (next < 1000) {
    size_t bytes = 0;
    for (const HitChunk& chunk : queue.Take()) {
      EXPECT_FALSE(chunk.Empty());
      bytes += chunk.Bytes();
      for (size_t i = 0; i < chunk.Count(); ++i, ++next) {
        const SearchHit hit = chunk.Hit(i);
        ASSERT_EQ(hit.LineNumber, next);
        EXPECT_EQ(hit.Path, "p" + std::to_string(next / 10));
        EXPECT_EQ(hit.LineText, "text " + std::to_string(next));
      }
    }
    // Full means the capacity reached: at most one hit or chunk more got in.
    EXPECT_LT(bytes, 64u + 7 * 64u);
  }
  producer.join();
}

TEST(HitQueue, ChunksComeOutAsTheyWentIn) {
  StopRequest stop;
  HitQueue queue(stop);
  std::string path, text;
  for (int size : {3, 1, 5}) {
    HitChunk chunk;
    for (int i = 0; i < size; ++i) chunk.Add(NumberedHit(i, path, text));
    queue.AddChunk(std::move(chunk));
  }
  queue.AddChunk(HitChunk());  // nothing to hand on
  std::vector<size_t> counts;
  for (const HitChunk& chunk : queue.Take()) counts.push_back(chunk.Count());
  EXPECT_EQ(counts, (std::vector<size_t>{3, 1, 5}));
  EXPECT_TRUE(queue.Take().empty());
}

// Once the search's stop is requested nothing waits for room any more,
// whether it adds hit by hit or in chunks: the producers end although nobody
// takes.
TEST(HitQueue, AStoppedSearchNoLongerWaits) {
  for (const bool chunks : {false, true}) {
    StopRequest stop;
    HitQueue queue(stop, 16);
    std::thread stuck([&] {
      for (int i = 0; i < 100; ++i) {
        if (chunks) {
          HitChunk chunk;
          chunk.Add(SearchHit{"p", i, "some text"});
          queue.AddChunk(std::move(chunk));
        } else {
          queue.Add(SearchHit{"p", i, "some text"});
        }
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.Request();
    stuck.join();
    // What came in after the stop was dropped: the queue never grew past full.
    size_t bytes = 0;
    for (const HitChunk& chunk : queue.Take()) bytes += chunk.Bytes();
    EXPECT_LT(bytes, 16u + 64u) << (chunks ? "chunks" : "hits");
  }
}

}  // namespace
}  // namespace korvane
