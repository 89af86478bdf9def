// Runs a search case at every configuration a search can meet: one scanning
// thread or several, and the room ahead of the delivery as it ships or so
// tight that every wait is taken many times over. Each run is labelled with
// its configuration, so a failure names it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "LabelledRun.h"
#include "RecordingSink.h"
#include "ReferenceFolding.h"
#include "ReferenceSearch.h"
#include "engine/folders/FileSystem.h"
#include "engine/search/SearchTypes.h"
#include "platform/Platform.h"

namespace korvane::test {

// Room for a handful of files and a few hits only.
constexpr SearchLimits kTightLimits{4, 2048, 256};

struct NamedLimits {
  std::string name;
  SearchLimits limits;
};

struct SearchConfiguration {
  unsigned threads;
  SearchLimits limits;
  std::string limitsName;

  std::string Label() const {
    return "threads=" + std::to_string(threads) + " limits=" + limitsName +
           " in-flight=" + (limits.FixedFilesInFlight ? "" : "up to ") +
           std::to_string(limits.FilesInFlight);
  }
};

// Every thread count x limits; a test narrows a list where a configuration
// has nothing to show for it.
class SearchConfigurations {
 public:
  SearchConfigurations()
      : threads_{1, 2, 8, kMaxSearchThreads},
        limits_{{"default", SearchLimits{}},
                {"tight", kTightLimits},
                {"processor-bound", SearchLimits{.ProcessorTime = ProcessorTimeOfThisProcess}}} {}

  SearchConfigurations& Threads(std::initializer_list<unsigned> counts) {
    threads_ = counts;
    return *this;
  }
  SearchConfigurations& ThreadsFrom(unsigned least, unsigned most) {
    threads_.clear();
    for (unsigned count = least; count <= most; ++count) threads_.push_back(count);
    return *this;
  }
  SearchConfigurations& TightOnly() {
    limits_ = {{"tight", kTightLimits}};
    return *this;
  }
  SearchConfigurations& DefaultLimitsOnly() {
    limits_ = {{"default", SearchLimits{}}};
    return *this;
  }
  // Each limits at each of these numbers of files in flight, measured (up to
  // the number) and fixed.
  SearchConfigurations& FilesInFlight(std::initializer_list<unsigned> counts) {
    return InFlight(counts, {false, true});
  }
  // The same, fixed only: for a case whose bounds hold where the number
  // cannot change.
  SearchConfigurations& FixedFilesInFlight(std::initializer_list<unsigned> counts) {
    return InFlight(counts, {true});
  }

  // Calls `run` with each configuration; stops at the first fatal failure.
  template <typename Run>
  void ForEach(Run&& run) const {
    for (unsigned threads : threads_) {
      for (const NamedLimits& limits : limits_) {
        const SearchConfiguration configuration{threads, limits.limits, limits.name};
        if (!RunLabelled(configuration.Label(), run, configuration)) return;
      }
    }
  }

 private:
  SearchConfigurations& InFlight(std::initializer_list<unsigned> counts,
                                 std::initializer_list<bool> fixedOrMeasured) {
    std::vector<NamedLimits> each;
    for (unsigned count : counts) {
      for (const bool fixed : fixedOrMeasured) {
        for (NamedLimits named : limits_) {
          named.limits.FilesInFlight = count;
          named.limits.FixedFilesInFlight = fixed;
          each.push_back(named);
        }
      }
    }
    limits_ = std::move(each);
    return *this;
  }

  std::vector<unsigned> threads_;
  std::vector<NamedLimits> limits_;
};

// The reference scan's folding for the system's code page, as
// AnsiCaseFolding() is the engine's.
inline const ReferenceFolding& AnsiReference() {
  return AnsiCodePage().IsLeadByte(0x82) ? CodePage932Reference() : AsciiReference();
}

// The rows a search of `inputs` must give at every configuration: those of
// the plain walk and scan, which must end without an error.
inline std::vector<Row> ReferenceRowsOf(FileSystem& files, const FolderSearchInputs& inputs) {
  const ReferenceRows reference = ReferenceSearch(files, inputs, AnsiReference()).Run();
  EXPECT_FALSE(reference.Error) << reference.Error.value_or("");
  return reference.All();
}

}  // namespace korvane::test
