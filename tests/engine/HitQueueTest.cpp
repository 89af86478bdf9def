// The hand-over from the search's thread to the window's: hits come out in
// the order they went in, a full queue holds the search back, and an abandoned
// one no longer does.
#include "engine/HitQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace korvane {
namespace {

TEST(HitQueue, HandsHitsOnInOrderAndWaitsWhenFull) {
  HitQueue queue(64);
  std::thread producer([&] {
    for (int i = 0; i < 1000; ++i) {
      const std::string path = "p" + std::to_string(i / 10);
      queue.Add(SearchHit{path, i, "text " + std::to_string(i)});
    }
  });
  int next = 0;
  while (next < 1000) {
    const HitChunk batch = queue.Take();
    EXPECT_LE(batch.Bytes(), 64u + 64u);
    for (size_t i = 0; i < batch.Count(); ++i, ++next) {
      const SearchHit hit = batch.Hit(i);
      ASSERT_EQ(hit.LineNumber, next);
      EXPECT_EQ(hit.Path, "p" + std::to_string(next / 10));
      EXPECT_EQ(hit.LineText, "text " + std::to_string(next));
    }
  }
  producer.join();

  // Abandoned, it no longer waits: the producer ends although nobody takes.
  HitQueue abandoned(16);
  std::thread stuck([&] {
    for (int i = 0; i < 100; ++i) abandoned.Add(SearchHit{"p", i, "some text"});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  abandoned.Abandon();
  stuck.join();
}

}  // namespace
}  // namespace korvane
