// The block-wise scanner against the plain byte-by-byte reference scan: for
// any file, search text, letter-case setting, folding, block size, read size
// and loop version they must report the same rows, and the file is closed
// afterwards. With a read made to fail part-way, the scanner may report only
// what it had read: its rows are then the first rows of the reference's.
//
// The foldings are A-Z only and code page 932 as a Japanese Windows system
// lower-cases it (fullwidth, Greek and Cyrillic letters, whole characters).
//
// Input: [flags][block size][read limit][search text length]([fail offset: 2])
//        [search text][file bytes]
// flags: bit 0 case respected, bit 1 code page 932, bits 2-4 loop version
// (mod 3), bit 5 a read fails, bit 6 the filter planned afresh after every
// block (else by its usual rule, fitted to the text).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/LineScanner.h"
#include "engine/simd/SimdLevel.h"
#include "support/FilterPlans.h"
#include "support/Foldings.h"
#include "support/MemoryFileSystem.h"
#include "support/RecordingSink.h"
#include "support/ReferenceScan.h"
#include "support/SearchChecks.h"

namespace {

using korvane::LineScanner;
using korvane::test::Row;

// Sizes at and around the 1023-byte cut of long lines and the vector widths,
// and the size the program uses.
const size_t kBlockSizes[] = {
    1,    2,    3,    7,    16,   31,   64,   100,
    1022, 1023, 1024, 1025, 2047, 4096, 8191, LineScanner::kDefaultBlockSize};
const size_t kReadLimits[] = {
    static_cast<size_t>(-1), 1, 2, 3, 5, 7, 32, 33, 1000, 1023, 1024, 4097};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
  std::string Bytes(size_t count) {
    const size_t taken = std::min(count, size_ - offset_);
    std::string bytes(reinterpret_cast<const char*>(data_ + offset_), taken);
    offset_ += taken;
    return bytes;
  }
  std::string Rest() { return Bytes(size_ - offset_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

void PrintRows(const char* title, const std::vector<Row>& rows) {
  std::fprintf(stderr, "  %s: %zu rows\n", title, rows.size());
  for (const Row& row : rows) {
    std::fprintf(stderr, "    %lld:[", static_cast<long long>(row.LineNumber));
    for (unsigned char c : row.LineText)
      std::fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "]\n");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  const uint8_t flags = input.Byte();
  const bool caseSensitive = flags & 1;
  const bool shiftJis = flags & 2;
  const auto level = static_cast<korvane::SimdLevel>((flags >> 2) % 4);
  const bool failingRead = flags & 0x20;
  const bool replanEveryBlock = flags & 0x40;
  const size_t blockSize = kBlockSizes[input.Byte() % std::size(kBlockSizes)];
  const size_t readLimit = kReadLimits[input.Byte() % std::size(kReadLimits)];
  const size_t searchLength = input.Byte() % 9;
  size_t failAt = std::string::npos;
  if (failingRead) {
    const size_t high = input.Byte();
    failAt = high << 8 | input.Byte();
  }
  const std::string searchText = input.Bytes(searchLength);
  const std::string bytes = input.Rest();

  const korvane::test::Folding& folding =
      shiftJis ? korvane::test::CodePage932() : korvane::test::Ascii();
  if (!korvane::UseSimdLevel(level)) return 0;  // a level this machine lacks

  korvane::test::MemoryFileSystem files;
  files.Add("f", bytes, failAt);
  files.SetReadLimit(readLimit);
  korvane::test::RecordingSink sink;
  LineScanner(
      files, searchText, caseSensitive, folding.engine, blockSize,
      replanEveryBlock ? korvane::test::ReplanEveryBlock() : korvane::AdaptiveFilter::Rule{})
      .SearchFile("f", sink);
  const std::string leftOpen = korvane::test::LeftOpen(files);
  if (!leftOpen.empty()) {
    std::fprintf(stderr, "line_scanner: %s\n", leftOpen.c_str());
    std::abort();
  }

  const std::vector<Row> expected =
      korvane::test::ReferenceScan("f", bytes, searchText, caseSensitive, folding.reference);
  const bool same = failAt == std::string::npos
                        ? sink.rows == expected
                        : korvane::test::NotTheFirstRowsOf(sink.rows, expected).empty();
  if (!same) {
    std::fprintf(stderr,
                 "line_scanner: rows differ from the reference (case %s, %s folding, loops %d, "
                 "block %zu, read limit %zu, fail at %zu, %s)\n",
                 caseSensitive ? "respected" : "ignored", folding.name,
                 static_cast<int>(korvane::ActiveSimdLevel()), blockSize, readLimit, failAt,
                 replanEveryBlock ? "planned afresh after every block" : "plan fitted to the text");
    PrintRows("scanner", sink.rows);
    PrintRows("reference", expected);
    std::abort();
  }
  return 0;
}
