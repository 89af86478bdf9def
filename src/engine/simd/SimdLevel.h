// Which vector instructions the engine's byte loops use. x86-64 builds carry
// an SSE2 and an AVX2 version of each loop, and of the loops that every byte
// of the text goes through also an AVX-512 one, and pick one at run time;
// other builds have only the portable loops.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
#define KORVANE_X86_SIMD 1
#include <immintrin.h>
// Marks a function that may use AVX2 (and POPCNT, which every processor with
// AVX2 has); it is only called after SimdLevel says so.
#define KORVANE_AVX2 __attribute__((target("avx2,popcnt")))
// The same for AVX-512 with byte compares into mask registers (AVX512BW): one
// compare tests 64 bytes and gives their mask without a separate step.
#define KORVANE_AVX512 __attribute__((target("avx512f,avx512bw,avx2,popcnt")))
#endif

namespace korvane {

enum class SimdLevel { kPortable, kSse2, kAvx2, kAvx512 };

// The best level that this build and this processor support.
SimdLevel SupportedSimdLevel();

// The level the loops use: the supported one unless narrowed.
SimdLevel ActiveSimdLevel();

// Makes the loops use `level`; lets the tests check every version of each
// loop on one machine. Returns false, and changes nothing, when this build or
// this processor cannot run `level`.
bool UseSimdLevel(SimdLevel level);

// Tags that name the version of a loop: a loop is one overload set, taking
// the tag as its first parameter.
struct Portable {};
#if defined(KORVANE_X86_SIMD)
struct Sse2 {};
struct Avx2 {};
// A loop without an AVX-512 version takes the tag as Avx2 and runs that one.
struct Avx512 : Avx2 {};
#endif

// Calls `loop` with the tag of the active level: `loop(tag)` picks the
// version, typically a generic lambda that forwards to the overload set.
template <typename Loop>
decltype(auto) AtActiveSimdLevel(Loop&& loop) {
  switch (ActiveSimdLevel()) {
#if defined(KORVANE_X86_SIMD)
    case SimdLevel::kAvx512:
      return loop(Avx512{});
    case SimdLevel::kAvx2:
      return loop(Avx2{});
    case SimdLevel::kSse2:
      return loop(Sse2{});
#endif
    case SimdLevel::kPortable:
      break;
  }
  return loop(Portable{});
}

}  // namespace korvane
