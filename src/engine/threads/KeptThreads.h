// Threads that stay once their part of a search has ended, each waiting for
// the next part a search gives it: a thread's end is not free. On Linux each
// gives its stack back to the system as it ends, and every such return makes
// the other processors drop what they cached of the process's memory map:
// with 15 threads, a search of 9 ms took 5 % less once they were kept. On
// Windows each start and end of a thread is a call of its own to the system.
// A kept thread ends with the program.
//
// The threads started with one ThreadStart are kept apart from those of
// another: a program (or a test) that starts threads its own way, or refuses
// them, sees only its own.
//
// Thread-safe. Nothing here is ever destroyed: a kept thread waits on it
// until the program ends.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/threads/SearchThreads.h"

namespace korvane {

class KeptThreads {
 public:
  // The threads started with `start` (null: std::thread).
  static KeptThreads& Of(ThreadStart start);

  // Runs `part` on a kept thread that waits for one, or else on a new thread
  // from the start, which throws where it does (std::system_error).
  void Run(std::function<void()> part);
  // How many kept threads wait for a part now, and how many run one.
  size_t Waiting();
  size_t Busy();

  KeptThreads(const KeptThreads&) = delete;
  KeptThreads& operator=(const KeptThreads&) = delete;

 private:
  explicit KeptThreads(ThreadStart start) : start_(start) {}

  // A kept thread between two parts.
  struct Idle {
    std::function<void()> part;
    std::condition_variable given;
  };
  // A thread's life: `first`, then whatever parts it is given.
  void Serve(std::function<void()> first);

  const ThreadStart start_;
  std::mutex mutex_;
  std::vector<Idle*> waiting_;  // the most recent last: its memory is the warmest
  size_t started_ = 0;          // threads
};

}  // namespace korvane
