// Running the engine's byte loops at each vector level this machine has.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/simd/SimdLevel.h"

namespace korvane::test {

inline const char* Name(SimdLevel level) {
  switch (level) {
    case SimdLevel::kPortable:
      return "portable";
    case SimdLevel::kSse2:
      return "SSE2";
    case SimdLevel::kAvx2:
      return "AVX2";
    case SimdLevel::kAvx512:
      return "AVX-512";
  }
  return "?";
}

// Every version of the byte loops that this machine can run. Which ran, and
// which this machine lacks, is printed once.
inline std::vector<SimdLevel> SimdLevels() {
  std::vector<SimdLevel> levels;
  std::string ran, lacking;
  for (SimdLevel level :
       {SimdLevel::kPortable, SimdLevel::kSse2, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    if (level <= SupportedSimdLevel()) {
      levels.push_back(level);
      ran += std::string(" ") + Name(level);
    } else {
      lacking += std::string(" ") + Name(level);
    }
  }
  static const bool printed = [&] {
    std::printf("[ loops    ] versions run:%s\n", ran.c_str());
    if (!lacking.empty())
      std::printf("[ loops    ] not run, this machine lacks:%s\n", lacking.c_str());
    return true;
  }();
  (void)printed;
  return levels;
}

// Runs the loops at one level for its lifetime, then at the best one again.
// A level that cannot run fails the test.
class SimdLevelScope {
 public:
  explicit SimdLevelScope(SimdLevel level) {
    EXPECT_TRUE(UseSimdLevel(level)) << Name(level) << " cannot run here";
    EXPECT_EQ(ActiveSimdLevel(), level);
  }
  ~SimdLevelScope() { UseSimdLevel(SupportedSimdLevel()); }
};

}  // namespace korvane::test
