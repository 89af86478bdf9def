// One run of a case in one configuration: its failures name the
// configuration, and a fatal failure tells the caller to run no further ones.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace korvane::test {

// Returns false after a fatal failure.
template <typename Run, typename Configuration>
bool RunLabelled(const std::string& label, Run& run, const Configuration& configuration) {
  SCOPED_TRACE(label);
  run(configuration);
  return !::testing::Test::HasFatalFailure();
}

}  // namespace korvane::test
