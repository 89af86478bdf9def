// Checks that every search test and fuzz target makes after a run: nothing
// the search opened is still open, and a search that ended early delivered
// the first rows of the full run and nothing else. Each returns what is
// wrong, empty when all is well, so a test compares it with "" and a fuzz
// target (no test framework there) prints it.
#pragma once

#include <algorithm>
#include <string>

namespace korvane::test {

// The files and the folder listings a file-system double still holds open,
// as "2 file(s) and 1 listing(s) left open"; empty when there are none.
// Works with every double, whatever it calls its counts.
template <typename Files>
std::string LeftOpen(const Files& files) {
  int openFiles = 0, openListings = 0;
  if constexpr (requires { files.OpenFiles(); }) {
    openFiles = files.OpenFiles();
  } else {
    openFiles = files.openFiles;
  }
  if constexpr (requires { files.openEnumerations; }) {
    openListings = files.openEnumerations;
  } else if constexpr (requires { files.openListings; }) {
    openListings = files.openListings;
  }
  if (openFiles == 0 && openListings == 0) return "";
  return std::to_string(openFiles) + " file(s) and " + std::to_string(openListings) +
         " listing(s) left open";
}

// Why `part` is not the first rows of `all` (a stopped search's rows held
// against those of the full run); empty when it is.
template <typename Rows>
std::string NotTheFirstRowsOf(const Rows& part, const Rows& all) {
  if (part.size() > all.size()) {
    return std::to_string(part.size()) + " rows, more than the " + std::to_string(all.size()) +
           " of the full run";
  }
  const auto differ = std::mismatch(part.begin(), part.end(), all.begin());
  if (differ.first == part.end()) return "";
  return "row " + std::to_string(differ.first - part.begin()) + " of " +
         std::to_string(part.size()) + " is not the full run's";
}

}  // namespace korvane::test
