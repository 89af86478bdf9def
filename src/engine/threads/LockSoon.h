// Takes a mutex the way the search's busiest locks are best taken: tried for
// a few microseconds before the thread sleeps on it. Those locks are held
// for a microsecond or so, while a thread that sleeps on a lock waits for a
// wake-up that costs the holder a system call and, on a virtual machine,
// tens of microseconds before it runs again. The walker takes them for every
// folder, and every wait of its is the whole search's: at 15 threads on
// 60,000 small files it slept on them about 850 times in a run of 70 ms.
#pragma once

#include <mutex>

namespace korvane {

std::unique_lock<std::mutex> LockSoon(std::mutex& mutex);

}  // namespace korvane
