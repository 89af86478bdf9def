// Runs a scanner case at every configuration the scanner can meet: each
// vector level this machine has, block sizes from a single byte to the
// default, reads that return fewer bytes than asked, and, on request, the
// filter planned afresh after every block as well as by its usual rule. Each run is labelled
// with its configuration, so a failure names it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scan/LineScanner.h"
#include "support/FilterPlans.h"
#include "support/LabelledRun.h"
#include "support/LoopLevels.h"
#include "support/ScanOneFile.h"

namespace korvane::test {

constexpr size_t kWholeRead = static_cast<size_t>(-1);

// A single byte, sizes smaller than a vector, sizes around the longest piece
// (1023 bytes) and twice it, a page and the default.
inline const std::vector<size_t>& ScannerBlockSizes() {
  static const std::vector<size_t> sizes{
      1, 2, 7, 64, 100, 1022, 1023, 1024, 1025, 2046, 4096, LineScanner::kDefaultBlockSize};
  return sizes;
}

// Reads of one byte, of an odd few, of a little less than a piece, and of
// whatever was asked.
inline const std::vector<size_t>& ScannerReadLimits() {
  static const std::vector<size_t> limits{1, 7, 1021, kWholeRead};
  return limits;
}

struct ScannerConfiguration {
  SimdLevel level;
  size_t blockSize;
  size_t readLimit;
  bool replanEveryBlock = false;

  std::string Label() const {
    return std::string(Name(level)) + " block=" + std::to_string(blockSize) +
           " read=" + (readLimit == kWholeRead ? std::string("whole") : std::to_string(readLimit)) +
           (replanEveryBlock ? " plan=every block" : "");
  }

  // The rows of a file holding `bytes`, scanned at this configuration.
  std::vector<Row> Scan(const std::string& bytes, const std::string& searchText, bool caseSensitive,
                        const CaseFolding& folding = CaseFolding::AsciiLetters()) const {
    return ScanOneFile(bytes, searchText, caseSensitive, folding, blockSize, readLimit,
                       replanEveryBlock ? ReplanEveryBlock() : AdaptiveFilter::Rule{});
  }
};

// Every vector level x block size x read limit; a test narrows a list where
// the whole product would cost too much for what it checks.
class ScannerConfigurations {
 public:
  ScannerConfigurations() : blocks_(ScannerBlockSizes()), reads_(ScannerReadLimits()) {}

  ScannerConfigurations& Blocks(std::initializer_list<size_t> sizes) {
    blocks_ = sizes;
    return *this;
  }
  ScannerConfigurations& Reads(std::initializer_list<size_t> limits) {
    reads_ = limits;
    return *this;
  }
  ScannerConfigurations& WholeReads() { return Reads({kWholeRead}); }
  // Each configuration also with the filter planned afresh after every block.
  ScannerConfigurations& AndReplanningEveryBlock() {
    replans_ = {false, true};
    return *this;
  }

  // Calls `run` with each configuration, its vector level in force; stops at
  // the first fatal failure.
  template <typename Run>
  void ForEach(Run&& run) const {
    for (SimdLevel level : SimdLevels()) {
      SimdLevelScope scope(level);
      for (size_t blockSize : blocks_) {
        for (size_t readLimit : reads_) {
          for (bool replan : replans_) {
            const ScannerConfiguration configuration{level, blockSize, readLimit, replan};
            if (!RunLabelled(configuration.Label(), run, configuration)) return;
          }
        }
      }
    }
  }

 private:
  std::vector<size_t> blocks_;
  std::vector<size_t> reads_;
  std::vector<bool> replans_{false};
};

// Calls `run` at each vector level this machine has, labelled with it; for
// the byte loops on their own.
template <typename Run>
void ForEachSimdLevel(Run&& run) {
  for (SimdLevel level : SimdLevels()) {
    SimdLevelScope scope(level);
    if (!RunLabelled(Name(level), run, level)) return;
  }
}

}  // namespace korvane::test
