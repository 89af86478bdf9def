#include "engine/simd/SimdLevel.h"

#include <gtest/gtest.h>

#include "support/LoopLevels.h"

namespace korvane {
namespace {

// A level is taken when this machine can run it and refused otherwise: a test
// that asks for a level is never quietly given a lower one.
TEST(SimdLevel, UsesEveryLevelTheMachineHasAndRefusesTheOthers) {
  for (SimdLevel level :
       {SimdLevel::kPortable, SimdLevel::kSse2, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    UseSimdLevel(SimdLevel::kPortable);
    const bool runs = level <= SupportedSimdLevel();
    EXPECT_EQ(UseSimdLevel(level), runs) << test::Name(level);
    EXPECT_EQ(ActiveSimdLevel(), runs ? level : SimdLevel::kPortable) << test::Name(level);
  }
  UseSimdLevel(SupportedSimdLevel());
  EXPECT_FALSE(test::SimdLevels().empty());
}

}  // namespace
}  // namespace korvane
