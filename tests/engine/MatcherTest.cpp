// The search text as prepared once for a whole search: what it tells the
// scanner before any file is read, and that one matcher shared by scanners
// on several threads gives each the rows of the plain reference scan.
#include "engine/find/Matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/pieces/Pieces.h"
#include "engine/scan/LineScanner.h"
#include "support/Foldings.h"
#include "support/MemoryFileSystem.h"
#include "support/RecordingSink.h"
#include "support/ReferenceScan.h"

namespace korvane {
namespace {

using test::Row;
using namespace std::string_literals;

TEST(Matcher, WhatTheSearchTextTellsBeforeAnyFile) {
  struct Case {
    std::string searchText;
    bool canMatch;
    bool everyPiece;
    bool keepsCRs;
    size_t length;
  };
  const Case cases[] = {
      {"", true, true, true, 0},
      {"abc", true, false, true, 3},
      {"ab\0cd"s, true, false, true, 2},  // up to the first NUL
      {"\0x"s, true, true, true, 0},
      {"ab\n", true, false, false, 3},  // a line feed may end a piece
      {"a\nb", false, false, false, 3},
      {"a\rb", false, false, true, 3},
      {"a\x1a", false, false, true, 2},
      {std::string(kMaxPieceLength, 'x'), true, false, true, kMaxPieceLength},
      {std::string(kMaxPieceLength + 1, 'x'), false, false, true, kMaxPieceLength + 1},
  };
  for (const Case& c : cases) {
    for (const bool caseSensitive : {true, false}) {
      const Matcher matcher(c.searchText, caseSensitive, test::Ascii().engine);
      SCOPED_TRACE(testing::Message()
                   << "search text of " << c.searchText.size() << " bytes, case " << caseSensitive);
      EXPECT_EQ(matcher.CanMatch(), c.canMatch);
      EXPECT_EQ(matcher.MatchesEveryPiece(), c.everyPiece);
      EXPECT_EQ(matcher.KeepsLineEndCRs(), c.keepsCRs);
      EXPECT_EQ(matcher.Length(), c.length);
    }
  }
}

TEST(Matcher, OneMatcherServesScannersOnSeveralThreads) {
  // Fullwidth Ｋ and ｋ (code page 932): the case-blind search folds the text
  // around every place found, in each scanner's own room.
  const std::string words[] = {"k", "K", "\x82\x6a", "\x82\x8b", "x", "\r\n", "\n", " "};
  std::mt19937 random(17);
  std::vector<std::string> files(8);
  for (std::string& file : files) {
    for (int i = 0; i < 20000; ++i) file += words[random() % std::size(words)];
  }
  for (const test::Folding* folding : {&test::Ascii(), &test::CodePage932()}) {
    for (const bool caseSensitive : {true, false}) {
      const std::string searchText = "\x82\x8bk";
      const Matcher matcher(searchText, caseSensitive, folding->engine);
      std::vector<std::vector<Row>> rows(files.size());
      std::vector<std::thread> threads;
      for (size_t t = 0; t < files.size(); ++t) {
        threads.emplace_back([&, t] {
          test::MemoryFileSystem memory;
          memory.Add("f", files[t]);
          test::RecordingSink sink;
          LineScanner(memory, matcher, 1000).SearchFile("f", sink);
          rows[t] = sink.rows;
        });
      }
      for (std::thread& thread : threads) thread.join();
      for (size_t t = 0; t < files.size(); ++t) {
        const std::vector<Row> expected =
            test::ReferenceScan("f", files[t], searchText, caseSensitive, folding->reference);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(rows[t], expected)
            << folding->name << ", case " << caseSensitive << ", file " << t;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
