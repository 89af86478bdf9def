// The places of the search text that the result list marks in a row's text:
// exactly those the search found in the piece, as far as they show in the
// trimmed text, in whole characters.
#include "engine/scan/MatchMarks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/find/Matcher.h"
#include "engine/scan/LineScanner.h"
#include "engine/texts/ByteText.h"
#include "support/Foldings.h"
#include "support/MemoryFileSystem.h"

namespace korvane {
namespace {

using namespace std::string_literals;

// The marks of a row made from the piece's kept text `kept`, as the scanner
// and the window make them.
std::vector<MarkRange> MarksOfPiece(std::string_view kept, std::string_view searchText,
                                    bool caseSensitive, const CaseFolding& folding) {
  const Matcher matcher(searchText, caseSensitive, folding);
  const std::string_view text = TrimBlanksAndControls(kept);
  const MatchMarks marks(matcher);
  std::vector<MarkRange> found;
  marks.Find(text, TrimmedEdges(matcher.Pattern(), kept, text), found);
  return found;
}

// The same from the whole piece, the plain way: every place of the search
// text in the piece folded as a whole, cut to the trimmed text, widened to
// the piece's characters, joined where they overlap or touch.
std::vector<MarkRange> ReferenceMarks(const std::string& kept, const std::string& searchText,
                                      bool caseSensitive, const test::ReferenceFolding& folding) {
  const std::string_view text = TrimBlanksAndControls(kept);
  const std::string pattern = caseSensitive ? std::string(UpToFirstNul(searchText))
                                            : folding.Fold(UpToFirstNul(searchText));
  std::vector<MarkRange> marks;
  if (pattern.empty()) return marks;
  const std::string piece = caseSensitive ? kept : folding.Fold(kept);
  const size_t first = text.data() - kept.data();
  const size_t last = first + text.size();
  std::vector<size_t> characterOf(kept.size());
  std::vector<size_t> starts;
  for (size_t i = 0; i < kept.size();) {
    starts.push_back(i);
    const size_t width =
        folding.lead[static_cast<unsigned char>(kept[i])] && i + 1 < kept.size() ? 2 : 1;
    for (size_t j = i; j < i + width; ++j) characterOf[j] = starts.size() - 1;
    i += width;
  }
  starts.push_back(kept.size());
  for (size_t at = 0; at + pattern.size() <= piece.size(); ++at) {
    if (piece.compare(at, pattern.size(), pattern) != 0) continue;
    const size_t begin = std::max(at, first);
    const size_t end = std::min(at + pattern.size(), last);
    if (begin >= end) continue;
    // A lead byte that ends the text pairs with a trimmed byte: the mark
    // stays within the text.
    const MarkRange mark{starts[characterOf[begin]] - first,
                         std::min(starts[characterOf[end - 1] + 1], last) - first};
    if (!marks.empty() && mark.Begin <= marks.back().End) {
      marks.back().End = std::max(marks.back().End, mark.End);
    } else {
      marks.push_back(mark);
    }
  }
  return marks;
}

std::string Describe(const std::vector<MarkRange>& marks) {
  std::string text;
  for (const MarkRange& mark : marks) {
    text += "[" + std::to_string(mark.Begin) + "," + std::to_string(mark.End) + ") ";
  }
  return text.empty() ? "none" : text;
}

TEST(MatchMarks, PlacesInTheRowsText) {
  struct Case {
    const char* what;
    std::string kept;  // the piece as the search saw it, up to its first NUL
    std::string searchText;
    bool caseSensitive;
    const test::Folding& folding;
    std::vector<MarkRange> marks;  // in the trimmed text
  };
  const test::Folding& ascii = test::Ascii();
  const test::Folding& cp932 = test::CodePage932();
  // 表 0x95 0x5C and ソ 0x83 0x5C end in a backslash's byte; fullwidth Ｋ is
  // 0x82 0x6A (its second byte is j), ｋ 0x82 0x8B.
  const Case cases[] = {
      {"each place", "abc xabc\n", "abc", true, ascii, {{0, 3}, {5, 8}}},
      {"case-blind", "xABCx aBc\n", "abc", false, ascii, {{1, 4}, {6, 9}}},
      {"case-blind, upper-case search text", "xabcx\n", "ABC", false, ascii, {{1, 4}}},
      {"case-sensitive finds no other case", "xABCx abc\n", "abc", true, ascii, {{6, 9}}},
      {"overlapping places joined", "aaaa b\n", "aa", true, ascii, {{0, 4}}},
      {"touching places joined", "ababxab\n", "ab", true, ascii, {{0, 4}, {5, 7}}},
      {"a blank inside the text", "a b  c\n", " ", true, ascii, {{1, 2}, {3, 5}}},
      {"blanks alone: nothing of the trimmed bytes shows", "  x  \n", " ", true, ascii, {}},
      {"a place in a trail byte marks its whole character",
       "a\x95\x5C"
       "b\n",
       "\\",
       true,
       cp932,
       {{1, 3}}},
      {"a trail byte and a backslash after it", "\x95\x5C\\\n", "\\", true, cp932, {{0, 3}}},
      {"a place across two characters",
       "x\x83\x5C\x95\x5C"
       "y\n",
       "\x5C\x95",
       true,
       cp932,
       {{1, 5}}},
      {"ASCII folding: no lead bytes, the byte alone",
       "a\x95\x5C"
       "b\n",
       "\\",
       true,
       ascii,
       {{2, 3}}},
      {"fullwidth folded as the search folds", "x\x82\x6Ay\n", "\x82\x8B", false, cp932, {{1, 3}}},
      {"fullwidth, case-sensitive", "x\x82\x6Ay\n", "\x82\x8B", true, cp932, {}},
      {"a letter in a trail byte, case-sensitive", "x\x82\x6Ay\n", "j", true, cp932, {{1, 3}}},
      {"a trail byte that folding changes is no longer there",
       "x\x82\x6Ay\n",
       "J",
       false,
       cp932,
       {}},
      {"the same with folding of A-Z alone", "x\x82\x6Ay\n", "J", false, ascii, {{2, 3}}},
      {"leading blank of the search text trimmed from the row",
       "  abc  abc\n",
       " abc",
       true,
       ascii,
       {{0, 3}, {4, 8}}},
      {"a tab where the search text has a blank", "\tabc\n", " abc", true, ascii, {}},
      {"a line feed ends the search text", "abc def\n", "def\n", true, ascii, {{4, 7}}},
      {"blank and line feed at the end", "abc def \n", "def \n", true, ascii, {{4, 7}}},
      {"blanks trimmed at both ends", "\t abc\t\n", " abc\t\n", false, ascii, {{0, 3}}},
      {"not enough trimmed bytes before", " abc\n", "  abc", true, ascii, {}},
      {"a place that only the trimmed end held", " x ab\n", "b\n", true, ascii, {{3, 4}}},
      {"the search text up to its first NUL", "xaby\n", "ab\0zz"s, true, ascii, {{1, 3}}},
      {"an empty search text marks nothing", "abc\n", "", true, ascii, {}},
      {"a lead byte that ends the text: the mark stays within it",
       "ab\x95 \n",
       "\x95",
       true,
       cp932,
       {{2, 3}}},
      {"no line feed at the file's end", "abc", "c\n", true, ascii, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<MarkRange> found =
        MarksOfPiece(c.kept, c.searchText, c.caseSensitive, c.folding.engine);
    EXPECT_EQ(Describe(found), Describe(c.marks));
    EXPECT_EQ(Describe(ReferenceMarks(c.kept, c.searchText, c.caseSensitive, c.folding.reference)),
              Describe(c.marks));
  }
}

TEST(MatchMarks, AgreeWithThePiecesOwnPlacesOnRandomText) {
  // Bytes where trimming, folding and double-byte characters meet.
  const std::string alphabet =
      " \t\x01"
      "aAbB\\\x95\x83\x82\x6A\x8B";
  std::mt19937 random(23);
  const auto pick = [&](size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  for (const test::Folding* folding : {&test::Ascii(), &test::CodePage932()}) {
    for (int round = 0; round < 4000; ++round) {
      const std::string kept = pick(random() % 12) + (random() % 4 ? "\n" : "");
      std::string searchText = pick(1 + random() % 4);
      if (random() % 3 == 0) searchText += "\n";
      const bool caseSensitive = random() % 2;
      SCOPED_TRACE(testing::Message() << folding->name << " round " << round);
      ASSERT_EQ(Describe(MarksOfPiece(kept, searchText, caseSensitive, folding->engine)),
                Describe(ReferenceMarks(kept, searchText, caseSensitive, folding->reference)));
    }
  }
}

// What the scanner hands on for a row: the bits that say whether the search
// text runs into the bytes trimmed from it.
TEST(MatchMarks, TheScannerKeepsTheTrimmedEdgesWithItsHits) {
  struct EdgeSink : HitSink {
    std::vector<uint8_t> edges;
    void Add(const SearchHit& hit) override { edges.push_back(hit.MatchEdges); }
  };
  test::MemoryFileSystem files;
  files.Add("f", "  ab ab  \n\tab\nab \nxab\n");
  const CaseFolding& folding = test::Ascii().engine;
  const struct {
    std::string searchText;
    std::vector<uint8_t> edges;
  } cases[] = {
      {"ab", {0, 0, 0, 0}},
      {" ab", {kMatchBeginsBeforeText}},
      {"ab \n", {kMatchEndsAfterText}},
      {"ab\n", {kMatchEndsAfterText, kMatchEndsAfterText}},
      {" ab ", {kMatchBeginsBeforeText | kMatchEndsAfterText}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.searchText);
    EdgeSink sink;
    LineScanner scanner(files, c.searchText, true, folding);
    scanner.SearchFile("f", sink);
    EXPECT_EQ(sink.edges, c.edges);
  }
}

}  // namespace
}  // namespace korvane
