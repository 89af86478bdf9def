#include "engine/threads/LockSoon.h"

#include <chrono>

namespace korvane {
namespace {

// Longer than the locks are held, even by a holder that wakes a thread or
// two under them; shorter than a sleep and its wake-up. (Anything from 3 to
// 100 microseconds made the search equally fast.)
constexpr std::chrono::microseconds kTryAtMost(10);

// Tells the processor that this is a wait: it gives the other thread of its
// core its resources, and saves power.
inline void PauseProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

std::unique_lock<std::mutex> LockSoon(std::mutex& mutex) {
  if (mutex.try_lock()) return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
  const auto until = std::chrono::steady_clock::now() + kTryAtMost;
  do {
    for (int pause = 0; pause < 16; ++pause) PauseProcessor();
    if (mutex.try_lock()) return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
  } while (std::chrono::steady_clock::now() < until);
  return std::unique_lock<std::mutex>(mutex);
}

}  // namespace korvane
