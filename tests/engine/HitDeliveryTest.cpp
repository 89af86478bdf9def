// How hits travel: the scanner tells its sink where each block ends, and the
// search on several threads hands its sink whole chunks that end there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/codepage/CaseFolding.h"
#include "engine/hits/HitChunk.h"
#include "engine/scan/LineScanner.h"
#include "engine/search/FolderSearch.h"
#include "platform/Platform.h"
#include "support/MemoryFileSystem.h"
#include "support/RecordingSink.h"
#include "support/SearchConfigurations.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::Row;

// Records hits by line number and block ends as "|".
struct EventSink final : HitSink {
  void Add(const SearchHit& hit) override { events.push_back(std::to_string(hit.LineNumber)); }
  bool EndOfBlock() override {
    events.push_back("|");
    return true;
  }
  std::vector<std::string> events;
};

TEST(HitDelivery, TheScannerEndsEveryBlockAfterItsHits) {
  // Blocks of 10 bytes: the first holds line 1 and the start of line 2.
  const std::string text = "hit one\nxx\nhit two\nyy\nhit three\n";
  for (const size_t failAt : {std::string::npos, size_t{25}}) {
    test::MemoryFileSystem files;
    files.Add("f", text, failAt);
    LineScanner scanner(files, "hit", true, AnsiCaseFolding(), 10);
    EventSink sink;
    scanner.SearchFile("f", sink);
    const std::vector<std::string>& events = sink.events;
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "1");
    EXPECT_EQ(events[1], "|");
    EXPECT_EQ(events.back(), "|") << "the last block ends too";
    std::vector<std::string> hits;
    std::copy_if(events.begin(), events.end(), std::back_inserter(hits),
                 [](const std::string& e) { return e != "|"; });
    // A read that fails at byte 25 drops the unfinished third line.
    const std::vector<std::string> expected = failAt == std::string::npos
                                                  ? std::vector<std::string>{"1", "3", "5"}
                                                  : std::vector<std::string>{"1", "3"};
    EXPECT_EQ(hits, expected);
    EXPECT_GE(std::count(events.begin(), events.end(), "|"), 3) << "one per block";
  }
}

// Keeps the chunks it is handed and counts hits handed one at a time.
struct ChunkSink final : HitSink {
  void Add(const SearchHit&) override { ++single; }
  void AddChunk(HitChunk&& chunk) override {
    for (size_t i = 0; i < chunk.Count(); ++i) {
      const SearchHit hit = chunk.Hit(i);
      rows.push_back(Row{std::string(hit.Path), hit.LineNumber, std::string(hit.LineText)});
    }
    chunks.push_back(std::move(chunk));
  }
  std::vector<HitChunk> chunks;
  std::vector<Row> rows;
  int single = 0;
};

TEST(HitDelivery, TheParallelSearchHandsOnWholeChunks) {
  test::TempFolder root;
  std::string many;
  for (int line = 0; line < 3000; ++line) many += "hit " + std::to_string(line) + "\n";
  root.WriteFile("a.txt", many);
  root.WriteFile("b.txt", "no\n");
  root.WriteFile("c.txt", "one hit\n");
  const auto files = CreateFileSystem();
  const FolderSearchInputs inputs{root.Path(), "*.txt", "hit", false, false};
  test::RecordingSink reference;
  FolderSearch(*files, inputs, AnsiCaseFolding(), 1).Run(reference);
  ASSERT_EQ(reference.rows.size(), 3001u);

  // On one thread every hit goes on as it is found, unpacked; on several the
  // hits travel in chunks.
  test::SearchConfigurations().Threads({1}).ForEach([&](const test::SearchConfiguration& config) {
    ChunkSink direct;
    FolderSearch(*files, inputs, AnsiCaseFolding(), config.threads, config.limits).Run(direct);
    EXPECT_TRUE(direct.chunks.empty());
    EXPECT_EQ(direct.single, 3001);
  });
  // With room for a few hits only, a file of many hits is cut into many chunks.
  test::SearchConfigurations().Threads({2, 8}).TightOnly().ForEach(
      [&](const test::SearchConfiguration& config) {
        ChunkSink sink;
        FolderSearch(*files, inputs, AnsiCaseFolding(), config.threads, config.limits).Run(sink);
        EXPECT_EQ(sink.rows, reference.rows);
        EXPECT_EQ(sink.single, 0);
        // Chunks of about the limit's size, none empty, none shared by two files.
        EXPECT_GT(sink.chunks.size(), 10u);
        for (const HitChunk& chunk : sink.chunks) {
          ASSERT_FALSE(chunk.Empty());
          EXPECT_EQ(chunk.Hit(0).Path, chunk.Hit(chunk.Count() - 1).Path);
          EXPECT_LT(chunk.Bytes(), config.limits.ChunkBytes + 128);
        }
      });
}

}  // namespace
}  // namespace korvane
