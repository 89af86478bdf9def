#include "engine/scan/LineScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/find/SubstringFinder.h"
#include "engine/folders/ForwardingFileSystem.h"
#include "support/FilterPlans.h"
#include "support/Foldings.h"
#include "support/MemoryFileSystem.h"
#include "support/RecordingSink.h"
#include "support/ReferenceScan.h"
#include "support/ScannerConfigurations.h"

namespace korvane {
namespace {

using test::Ascii;
using test::AsciiReference;
using test::CodePage932;
using test::Folding;
using test::MemoryFileSystem;
using test::RecordingSink;
using test::ReferenceScan;
using test::Row;
using test::Rows;
using test::ScannerConfiguration;
using test::ScannerConfigurations;

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::string searchText;
  bool caseSensitive;
  std::vector<Row> expected;
};

std::vector<ReaderCase> ReaderCases() {
  const std::string a1022(1022, 'a'), a1023(1023, 'a'), a2045(2045, 'a'), a2046(2046, 'a');
  return {
      {"empty file", "", "", true, {}},
      {"empty search text matches every piece", "x\n\ny", "", true,
       Rows({{1, "x"}, {2, ""}, {3, "y"}})},
      {"last line without line feed", "one\ntwo", "two", true, Rows({{2, "two"}})},
      {"CR LF and LF alike", "ab\r\ncd\r\nab\r\n", "ab", true, Rows({{1, "ab"}, {3, "ab"}})},
      {"lone CR joins lines", "ab\rcd\nef\r", "bc", true, Rows({{1, "abcd"}})},
      {"Ctrl-Z ends the file", "hit 1\nhit 2\x1a\nhit 3\n", "hit", true,
       Rows({{1, "hit 1"}, {2, "hit 2"}})},
      {"NUL cuts the text of a piece", std::string("abc\0def\nxdef\n", 13), "def", true,
       Rows({{2, "xdef"}})},
      {"text before NUL found and shown", std::string("  abc\0def\n", 10), "b", true,
       Rows({{1, "abc"}})},
      {"three occurrences one row", "x x x\n", "x", true, Rows({{1, "x x x"}})},
      {"case ignored finds and shows original", "ABC\nabc\n", "abc", false,
       Rows({{1, "ABC"}, {2, "abc"}})},
      {"case respected", "ABC\nabc\n", "abc", true, Rows({{2, "abc"}})},
      {"search text not trimmed", "word\n a word\n", " word", true, Rows({{2, "a word"}})},
      {"blank line hit shows empty text", "  \t \nx\n", " ", true, Rows({{1, ""}})},
      {"pattern ending in LF", "abc\nabcd\nabc", "abc\n", true, Rows({{1, "abc"}})},
      {"pattern holding inner LF never matches", "ab\ncd\n", "b\nc", true, {}},
      {"pattern holding CR never matches", "ab\r\ncd\n", "b\r", true, {}},
      {"search text cut at NUL", "abc\n", std::string("bz\0z", 4), true, {}},
      {"line of 1022 bytes", a1022 + "\nnext\n", "next", true, Rows({{2, "next"}})},
      {"line of 1023 bytes", a1023 + "\nnext\n", "", true,
       Rows({{1, a1023}, {2, ""}, {3, "next"}})},
      {"line of 2045 bytes", a2045 + "\nnext\n", "next", true, Rows({{3, "next"}})},
      {"line of 2046 bytes", a2046 + "\nnext\n", "next", true, Rows({{4, "next"}})},
      {"pattern straddling the cut", std::string(1020, 'a') + "XYZW\n", "XYZW", true, {}},
      {"pattern in two pieces of a long line",
       std::string(1010, 'a') + "XY" + std::string(1010, 'b') + "XY\n", "XY", true,
       Rows({{1, std::string(1010, 'a') + "XY" + std::string(11, 'b')},
             {2, std::string(999, 'b') + "XY"}})},
      {"binary bytes", std::string("\x89PNG\r\n\x1b\0\0x\n\xff\xfeZ\n", 15), "Z", true,
       Rows({{3, "\xff\xfeZ"}})},
      {"backslash found in a Shift-JIS character", "\x95\x5c\nx\n", "\\", true,
       Rows({{1, "\x95\x5c"}})},
  };
}

TEST(LineScannerReader, EdgeCasesAtEveryConfiguration) {
  for (const ReaderCase& c : ReaderCases()) {
    ScannerConfigurations().ForEach([&](const ScannerConfiguration& at) {
      EXPECT_EQ(at.Scan(c.bytes, c.searchText, c.caseSensitive), c.expected) << c.name;
    });
    // The reference must tell the same story, or the fuzzing below proves nothing.
    EXPECT_EQ(ReferenceScan("f", c.bytes, c.searchText, c.caseSensitive, AsciiReference()),
              c.expected)
        << c.name << " (reference)";
  }
}

TEST(LineScannerReader, SameRowsWhateverTheReadsReturn) {
  const std::string bytes = "alpha\r\nbeta alpha\r\n" + std::string(3000, 'z') + "alpha\n";
  const std::vector<Row> expected = ReferenceScan("f", bytes, "alpha", true, AsciiReference());
  ASSERT_EQ(expected.size(), 3u);
  ScannerConfigurations()
      .Reads({1, 3, 1023, 5000, test::kWholeRead})
      .ForEach([&](const ScannerConfiguration& at) {
        EXPECT_EQ(at.Scan(bytes, "alpha", true), expected);
      });
}

// Records where each read of the files it opens lands.
class ReadPlaces final : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    struct Recorded final : InputFile {
      Recorded(std::unique_ptr<InputFile> inner, std::vector<uintptr_t>& places)
          : inner(std::move(inner)), places(places) {}
      std::ptrdiff_t Read(char* buffer, size_t capacity) override {
        places.push_back(reinterpret_cast<uintptr_t>(buffer));
        return inner->Read(buffer, capacity);
      }
      std::unique_ptr<InputFile> inner;
      std::vector<uintptr_t>& places;
    };
    std::unique_ptr<InputFile> file = Inner().OpenForReading(path);
    if (!file) return nullptr;
    return std::make_unique<Recorded>(std::move(file), places);
  }
  std::vector<uintptr_t> places;
};

// The system copies fastest into an aligned place, so every read lands at a
// page boundary, whatever the reads before left unfinished: lines of every
// length across the cuts, CR LF and LF, reads cut short.
TEST(LineScannerReader, EveryReadLandsAtAPageBoundary) {
  std::string bytes;
  for (size_t length = 0; bytes.size() < 40000; length = (length * 7 + 13) % 1500) {
    bytes += std::string(length, 'x') + (length % 3 == 0 ? "hit\r\n" : "hit\n");
  }
  const std::vector<Row> expected = ReferenceScan("f", bytes, "hit", false, AsciiReference());
  for (const size_t blockSize : {size_t{1}, size_t{100}, size_t{4096}, size_t{5000}}) {
    for (const size_t readLimit : {size_t{777}, test::kWholeRead}) {
      MemoryFileSystem memory;
      memory.Add("f", bytes);
      memory.SetReadLimit(readLimit);
      ReadPlaces files(memory);
      RecordingSink sink;
      LineScanner scanner(files, "HIT", false, CaseFolding::AsciiLetters(), blockSize);
      scanner.SearchFile("f", sink);
      scanner.SearchFile("f", sink);  // the buffer kept from the file before
      EXPECT_EQ(sink.rows.size(), 2 * expected.size()) << blockSize << " " << readLimit;
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sink.rows.begin()));
      ASSERT_GT(files.places.size(), 2u);
      for (const uintptr_t place : files.places) {
        ASSERT_EQ(place % 4096, 0u) << "block " << blockSize << ", reads of " << readLimit;
      }
    }
  }
}

TEST(LineScannerReader, FailedReadEndsTheFileDroppingThePieceBeingRead) {
  MemoryFileSystem files;
  const std::string bytes = "hit one\nhit two\nhit three\n";
  files.Add("f", bytes, bytes.find("three"));
  files.SetReadLimit(4);
  RecordingSink sink;
  LineScanner(files, "hit", true, CaseFolding::AsciiLetters(), 4).SearchFile("f", sink);
  EXPECT_EQ(sink.rows, Rows({{1, "hit one"}, {2, "hit two"}}));
  EXPECT_EQ(files.OpenFiles(), 0);
}

TEST(LineScannerReader, MissingFileGivesNothing) {
  MemoryFileSystem files;
  RecordingSink sink;
  LineScanner(files, "", true, CaseFolding::AsciiLetters()).SearchFile("nowhere", sink);
  EXPECT_TRUE(sink.rows.empty());
}

TEST(LineScannerReader, SinkErrorPassesThroughAndClosesTheFile) {
  struct Throwing : HitSink {
    void Add(const SearchHit&) override { throw std::runtime_error("list full"); }
  } sink;
  MemoryFileSystem files;
  files.Add("f", "a\nb\n");
  LineScanner scanner(files, "b", true, CaseFolding::AsciiLetters());
  EXPECT_THROW(scanner.SearchFile("f", sink), std::runtime_error);
  EXPECT_EQ(files.OpenFiles(), 0);
}

TEST(LineScannerFolding, DoubleByteCharactersFoldAsWholes) {
  const CaseFolding& sjis = CodePage932Folding();
  // A piece ends after 1023 bytes even inside a character: here the cut falls
  // between 83 and 41, so the next piece begins with a lone A, which folds.
  const std::string cut = std::string(1022, 'z') + "\x83\x41" + "\n";
  ScannerConfigurations().ForEach([&](const ScannerConfiguration& at) {
    // Ａ (82 60) is found by ａ (82 81) and by Ａ when case is ignored.
    EXPECT_EQ(at.Scan("x\x82\x60y\n", "\x82\x81", false, sjis), Rows({{1, "x\x82\x60y"}}));
    EXPECT_EQ(at.Scan("x\x82\x60y\n", "\x82\x60", false, sjis), Rows({{1, "x\x82\x60y"}}));
    EXPECT_EQ(at.Scan("x\x82\x60y\n", "\x82\x81", true, sjis), Rows({}));
    // ア (83 41) ends in the byte of A, which must not become a.
    EXPECT_EQ(at.Scan("\x83\x41\n", "a", false, sjis), Rows({}));
    EXPECT_EQ(at.Scan("\x83\x41\n", "\x83\x41", false, sjis), Rows({{1, "\x83\x41"}}));
    EXPECT_EQ(at.Scan(cut, "a", false, sjis), Rows({{2, "A"}}));
  });
}

// Random files from a small alphabet that is rich in the bytes with rules of
// their own; every case is compared with the plain reference scan.
TEST(LineScannerDifferential, MatchesTheReferenceOnGeneratedFiles) {
  std::mt19937 random(20261215);
  const std::string alphabet = std::string("aAbB \n\n\r\0\x1a\x82\x60\x83\x41\x5c", 16);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  auto makeText = [&](size_t length) {
    std::string text;
    while (text.size() < length) {
      if (pick(40) == 0) {
        text += std::string(1000 + pick(1100), "ab"[pick(2)]);  // long lines near the cut
      } else {
        text += alphabet[pick(alphabet.size())];
      }
    }
    return text;
  };
  const char* const patterns[] = {"",   "a",        "ab",       "aB",    "b\n",  "a\n",  "aa",
                                  "\\", "\x82\x60", "\x82\x81", "A\x82", "\x41", "bbbb", " b"};
  const auto kConfigurations =
      ScannerConfigurations().Blocks({1, 9, 1023, 1500, 65536}).WholeReads();
  for (int round = 0; round < 60; ++round) {
    std::string bytes = makeText(pick(5000));
    for (const char* pattern : patterns) {
      for (bool caseSensitive : {true, false}) {
        for (const Folding* folding : {&Ascii(), &CodePage932()}) {
          const auto expected =
              ReferenceScan("f", bytes, pattern, caseSensitive, folding->reference);
          kConfigurations.ForEach([&](const ScannerConfiguration& at) {
            ASSERT_EQ(at.Scan(bytes, pattern, caseSensitive, folding->engine), expected)
                << "round " << round << ", pattern [" << pattern << "], case " << caseSensitive
                << ", " << folding->name;
          });
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// Numbers after lines of every length around the cuts, each line starting at
// a different offset, so that the counting of long lines is exercised at every
// alignment of its chunks.
TEST(LineScannerDifferential, NumbersAfterLinesOfEveryLengthNearTheCut) {
  std::string bytes;
  for (size_t length = 1; length < 2100; length += (length > 990 && length < 1300) ? 1 : 37) {
    bytes += std::string(length % 7, 'b') + "\n" + std::string(length, 'a') + "\nhit\n";
  }
  const auto expected = ReferenceScan("f", bytes, "hit", true, AsciiReference());
  ASSERT_GT(expected.back().LineNumber, 1000);
  // One-byte reads are the table cases' to check: on this long file they cost seconds.
  ScannerConfigurations()
      .Blocks({4096, 100000, LineScanner::kDefaultBlockSize})
      .Reads({1021, test::kWholeRead})
      .ForEach([&](const ScannerConfiguration& at) {
        EXPECT_EQ(at.Scan(bytes, "hit", true), expected);
      });
}

// Patterns cut from the file itself, of every length up to and past the
// longest piece. Lines run up to 3000 bytes, so that every length has places
// without a line feed inside; a length without one fails the test.
TEST(LineScannerDifferential, LongPatternsAndWideFiles) {
  std::mt19937 random(7);
  std::string bytes;
  while (bytes.size() < 20000) {
    const size_t line = random() % 3000;
    for (size_t i = 0; i < line; ++i) bytes += "xyzzY"[random() % 5];
    bytes += '\n';
  }
  for (size_t length : {2, 5, 17, 40, 1022, 1023, 1024}) {
    // The first place, from a random start, whose only line feed (if any) is
    // the pattern's last byte.
    const size_t start = random() % bytes.size();
    std::string pattern;
    for (size_t i = 0; i < bytes.size() && pattern.empty(); ++i) {
      const size_t at = (start + i) % bytes.size();
      if (at + length > bytes.size()) continue;
      const size_t lineFeed = bytes.find('\n', at);
      if (lineFeed >= at + length - 1) pattern = bytes.substr(at, length);
    }
    ASSERT_EQ(pattern.size(), length) << "no place for a pattern of length " << length;
    for (bool caseSensitive : {true, false}) {
      for (const Folding* folding : {&Ascii(), &CodePage932()}) {
        const auto expected = ReferenceScan("f", bytes, pattern, caseSensitive, folding->reference);
        ScannerConfigurations()
            .Blocks({100, LineScanner::kDefaultBlockSize})
            .Reads({1021, test::kWholeRead})
            .ForEach([&](const ScannerConfiguration& at) {
              EXPECT_EQ(at.Scan(bytes, pattern, caseSensitive, folding->engine), expected)
                  << "length " << length << ", case " << caseSensitive << ", " << folding->name;
            });
      }
    }
  }
}

// Text rich in CR LF line ends, with lone CRs, CRs and Ctrl-Z at block
// boundaries and lines near the cut: CRs standing before LFs are left in place
// by the scanner and must count for nothing. Every loop version is compared
// with the reference.
TEST(LineScannerDifferential, CrLfTextMatchesTheReferenceAtEveryLoopVersion) {
  std::mt19937 random(20261216);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const std::string tokens[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\n", "a",     "b",
                                "A",    " ",    "ab",   "ba",   "\r", "\r\r\n"};
  auto makeText = [&](size_t length, bool withCtrlZ) {
    std::string text;
    while (text.size() < length) {
      const size_t kind = pick(200);
      if (kind < 4) {
        // A line whose length puts its CR LF around the cut.
        text += std::string(1018 + pick(10) + (pick(4) == 0 ? 1023 : 0), "ab"[pick(2)]) + "\r\n";
      } else if (kind == 4 && withCtrlZ) {
        text += '\x1a';
      } else if (kind == 5) {
        text += std::string(1, '\0');
      } else {
        text += tokens[pick(std::size(tokens))];
      }
    }
    return text;
  };
  const char* const patterns[] = {"", "a", "ab", "aB", "a\n", "b\n", "bbbb", " b", "aa", "abab"};
  const auto kConfigurations =
      ScannerConfigurations().Blocks({1, 2, 3, 33, 64, 65, 127, 1023, 1025, 65536}).WholeReads();

  for (int round = 0; round < 24; ++round) {
    const std::string bytes = makeText(pick(6000), round % 4 == 3);
    for (const char* pattern : patterns) {
      for (bool caseSensitive : {true, false}) {
        const auto expected = ReferenceScan("f", bytes, pattern, caseSensitive, AsciiReference());
        kConfigurations.ForEach([&](const ScannerConfiguration& at) {
          ASSERT_EQ(at.Scan(bytes, pattern, caseSensitive), expected)
              << "round " << round << ", pattern [" << pattern << "], case " << caseSensitive;
        });
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A lone CR and a Ctrl-Z at every distance from the start of a text with CR
// LF line ends and of one without, so that each loop's rounds, its last
// round and its handing over to the narrower loop all meet one. A lone CR
// between a and b that stayed would hide a row; a Ctrl-Z ends the rows.
TEST(LineScannerDifferential, ATextModeStopAtEveryDistanceFromTheStart) {
  for (const char* lineEnd : {"\r\n", "\n"}) {
    std::string text;
    while (text.size() < 300) text += std::string("xa ab b") + lineEnd;
    for (const char* stop : {"\r", "\x1a"}) {
      for (size_t at = 0; at <= text.size(); ++at) {
        const std::string bytes = text.substr(0, at) + stop + text.substr(at);
        const auto expected = ReferenceScan("f", bytes, "ab", true, AsciiReference());
        ScannerConfigurations()
            .Blocks({LineScanner::kDefaultBlockSize})
            .WholeReads()
            .ForEach([&](const ScannerConfiguration& config) {
              ASSERT_EQ(config.Scan(bytes, "ab", true), expected)
                  << "stop " << static_cast<int>(stop[0]) << " at " << at << ", line end "
                  << (lineEnd[0] == '\r' ? "CR LF" : "LF");
            });
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Numbers after CR LF lines of every length around the cuts, and hits at the
// end of such lines, where a kept CR decides whether the LF still fits.
TEST(LineScannerDifferential, NumbersAfterCrLfLinesOfEveryLengthNearTheCut) {
  std::string bytes;
  for (size_t length = 1000; length < 2100; length += (length < 1040 || length > 2030) ? 1 : 53) {
    bytes += std::string(length - 3, 'a') + "hit\r\n" + "hit\r\n" + std::string(length % 5, 'b') +
             "\r\n\r\n";
  }
  for (const char* pattern : {"hit", "ah", "b"}) {
    const auto expected = ReferenceScan("f", bytes, pattern, true, AsciiReference());
    ASSERT_GT(expected.size(), 50u) << pattern;
    ScannerConfigurations()
        .Blocks({1000, 4096, LineScanner::kDefaultBlockSize})
        .Reads({1021, test::kWholeRead})
        .ForEach([&](const ScannerConfiguration& at) {
          EXPECT_EQ(at.Scan(bytes, pattern, true), expected) << pattern;
        });
  }
}

// The finder against std::string::find, with needles and matches placed at
// every distance from the ends of the buffer, so that each loop's last rounds
// and its handing over to the narrower loop are all crossed.
TEST(SubstringFinder, FindsWhatStringFindFindsAtEveryLoopVersion) {
  std::mt19937 random(99);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  const std::string alphabet = "abAB_ \n\x80";
  auto lower = [](std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return text;
  };
  for (int round = 0; round < 400; ++round) {
    std::string haystack(pick(300), ' ');
    for (char& c : haystack) c = alphabet[pick(alphabet.size())];
    std::string needle(1 + pick(round % 3 == 0 ? 70 : 6), ' ');
    for (char& c : needle) c = alphabet[pick(alphabet.size())];
    if (pick(2) == 0 && needle.size() <= haystack.size()) {
      haystack.replace(pick(haystack.size() - needle.size() + 1), needle.size(), needle);
    }
    for (bool caseless : {false, true}) {
      const std::string wanted = caseless ? lower(needle) : needle;
      const std::string searched = caseless ? lower(haystack) : haystack;
      const SubstringFinder finder(wanted, caseless);
      // Whatever two positions the filter tests, the places are the same.
      for (const FilterPlan& plan :
           test::PlansToTry(finder.Positions(), finder.DefaultPlan(), random)) {
        test::ForEachSimdLevel([&](SimdLevel) {
          for (size_t from = 0; from <= haystack.size() + 1; from += 1 + pick(40)) {
            const size_t expected =
                from > searched.size() ? std::string::npos : searched.find(wanted, from);
            FilterTally tally;
            ASSERT_EQ(finder.Find(plan, haystack.data(), haystack.size(), from, tally),
                      expected == std::string::npos ? SubstringFinder::npos : expected)
                << "round " << round << ", caseless " << caseless << ", from " << from << ", plan "
                << plan.first << " " << plan.second;
          }
        });
        if (HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
