#include "engine/find/FoldSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "engine/codepage/CodePage932Folding.h"
#include "support/Foldings.h"

namespace korvane {
namespace {

// For every byte, the bytes that some character holding them folds into it
// at the same offset, found the slow way: by folding every one- and two-byte
// text.
std::array<std::vector<unsigned char>, 256> SourcesByFolding(const CaseFolding& folding) {
  std::array<std::array<bool, 256>, 256> found{};
  for (int b = 0; b < 256; ++b) {
    const std::string lower = folding.Fold(std::string(1, static_cast<char>(b)));
    found[static_cast<unsigned char>(lower[0])][b] = true;
    if (!folding.Characters().IsLeadByte(static_cast<unsigned char>(b))) continue;
    for (int c = 0; c < 256; ++c) {
      const std::string pair =
          folding.Fold(std::string{static_cast<char>(b), static_cast<char>(c)});
      found[static_cast<unsigned char>(pair[0])][b] = true;
      found[static_cast<unsigned char>(pair[1])][c] = true;
    }
  }
  std::array<std::vector<unsigned char>, 256> sources;
  for (int folded = 0; folded < 256; ++folded) {
    for (int b = 0; b < 256; ++b) {
      if (found[folded][b]) sources[folded].push_back(static_cast<unsigned char>(b));
    }
  }
  return sources;
}

// A one-character search text starts and ends at its one byte: the bytes that
// may stand there are every byte that some character holding it folds into
// that byte, at the same offset.
TEST(FoldSources, OfOneByteAreEveryByteThatFoldsIntoIt) {
  const CaseFolding ascii = CaseFolding::AsciiLetters();
  for (const CaseFolding* folding : {&ascii, &CodePage932Folding()}) {
    const auto sources = SourcesByFolding(*folding);
    for (int folded = 0; folded < 256; ++folded) {
      ByteSet expected;
      for (unsigned char byte : sources[folded]) expected.set(byte);
      EXPECT_EQ(FoldSources(std::string(1, static_cast<char>(folded)), *folding)[0], expected)
          << folded;
    }
  }
  // In code page 932 an a is also the second byte of fullwidth Ｂ, whose lower
  // case ｂ ends in 0x82: an a may stand where a folded text holds 0x82.
  EXPECT_TRUE(FoldSources("\x82", CodePage932Folding())[0]['a']);
  EXPECT_FALSE(FoldSources("\x82", ascii)[0]['a']);
}

// Lines of whole characters: the letters of both cases that fold (as bytes
// and as double-byte characters, from the reference's table), katakana and
// the ASCII bytes that stand second in them, and any byte at all now and then.
std::string RandomLine(const test::ReferenceFolding& reference, std::mt19937& random) {
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  std::vector<std::string> characters = {"a",        "A",        "t",        "T",        "@",
                                         "C",        "c",        "[",        "P",        "p",
                                         "\x83\x74", "\x83\x40", "\x83\x43", "\x83\x8b", "\x83\x70",
                                         "\x81\x5b", "\x84\x74", "\x82\x83"};
  for (const auto& [upper, lower] : reference.pairs) {
    if (pick(8) != 0) continue;
    for (uint16_t code : {upper, lower}) {
      characters.push_back({static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
    }
  }
  std::string line;
  const size_t count = 1 + pick(40);
  for (size_t i = 0; i < count; ++i) {
    line += pick(10) == 0 ? std::string(1, static_cast<char>(1 + pick(255)))
                          : characters[pick(characters.size())];
  }
  line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
  return line;
}

// Wherever the folded line holds the needle, each byte of the line as read
// is in the set of its offset: no place that holds the needle is ruled out.
// The needles are pieces of folded lines, so that they are found often.
TEST(FoldSources, EveryByteOfAPlaceThatFoldsIntoTheNeedleIsInItsSet) {
  std::mt19937 random(12);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (const test::Folding* folding : {&test::Ascii(), &test::CodePage932()}) {
    size_t places = 0;
    for (int round = 0; round < 3000; ++round) {
      const std::string line = RandomLine(folding->reference, random);
      const std::string folded = folding->reference.Fold(line);
      const size_t start = pick(folded.size());
      const std::string needle = folded.substr(start, 1 + pick(6));
      const std::vector<ByteSet> sources = FoldSources(needle, folding->engine);
      ASSERT_EQ(sources.size(), needle.size());
      for (size_t at = folded.find(needle); at != std::string::npos;
           at = folded.find(needle, at + 1)) {
        ++places;
        for (size_t i = 0; i < needle.size(); ++i) {
          ASSERT_TRUE(sources[i][static_cast<unsigned char>(line[at + i])])
              << folding->name << ", round " << round << ", place " << at << ", offset " << i;
        }
      }
    }
    EXPECT_GT(places, 3000u) << folding->name;
  }
}

// Where the bytes beside an offset say which character holds it, its set is
// that character's: a second byte of a katakana comes from no letter whose
// lead byte is another. At the needle's first byte the byte before is not
// known, and every character that may give its byte counts.
TEST(FoldSources, TheNeighboursNarrowTheSetsOfJapaneseText) {
  struct Case {
    const char* name;
    std::string needle;  // folded
    size_t offset;
    std::vector<unsigned char> bytes;
  };
  const std::string file = "\x83\x74\x83\x40\x83\x43\x83\x8b";             // ファイル
  const std::string package = "\x83\x70\x83\x62\x83\x50\x81\x5b\x83\x57";  // パッケージ
  const Case cases[] = {
      {"ファイル, t of フ", file, 1, {'T', 't'}},
      {"ファイル, lead byte of ァ", file, 2, {0x83}},
      {"ファイル, @ of ァ", file, 3, {'@'}},
      {"ファイル, C of イ", file, 5, {'C'}},
      {"ファイル, its last byte", file, 7, {0x8b}},
      {"パッケージ, b of ッ", package, 3, {'B', 'b'}},
      {"パッケージ, P of ケ", package, 5, {'P'}},
      {"パッケージ, lead byte of ー", package, 6, {0x81}},
      {"パッケージ, [ of ー", package, 7, {'['}},
      {"ASCII letter", "qa", 1, {'A', 'a'}},
  };
  const CaseFolding& folding = test::CodePage932().engine;
  for (const Case& c : cases) {
    ByteSet expected;
    for (unsigned char byte : c.bytes) expected.set(byte);
    EXPECT_EQ(FoldSources(c.needle, folding)[c.offset], expected) << c.name;
  }
  const auto sources = SourcesByFolding(folding);
  for (const std::string& needle : {file, package}) {
    ByteSet any;
    for (unsigned char byte : sources[0x83]) any.set(byte);
    EXPECT_EQ(FoldSources(needle, folding)[0], any);
  }
}

}  // namespace
}  // namespace korvane
