/*
 * Probes the processor once at program start and keeps the result as the ceiling for a level
 * changeable at run time.
 */
#include "engine/simd/SimdLevel.h"

#include <atomic>

namespace korvane {
namespace {

SimdLevel DetectSimdLevel() {
#if defined(KORVANE_X86_SIMD)
  // Also checks that the system saves the AVX and AVX-512 registers.
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt")) return SimdLevel::kSse2;
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
             ? SimdLevel::kAvx512
             : SimdLevel::kAvx2;
#else
  return SimdLevel::kPortable;
#endif
}

const SimdLevel supported = DetectSimdLevel();
// Defined after `supported`, since statics of one file are initialised in order of definition.
std::atomic<SimdLevel> active{supported};

}  // namespace

SimdLevel SupportedSimdLevel() {
  return supported;
}

SimdLevel ActiveSimdLevel() {
  return active.load(std::memory_order_relaxed);
}

bool UseSimdLevel(SimdLevel level) {
  // Relies on SimdLevel's enumerators running from least to most demanding.
  if (level > supported) return false;
  active.store(level, std::memory_order_relaxed);
  return true;
}

}  // namespace korvane
