// Running out of memory on purpose: while an AllocationsFail lives, every
// allocation through operator new of at least the given size throws
// std::bad_alloc, on every thread, as when memory is exhausted. The test
// program replaces the global operator new for this.
#pragma once

#include <cstddef>

namespace korvane::test {

class AllocationsFail {
 public:
  explicit AllocationsFail(size_t fromBytes);
  ~AllocationsFail();
  AllocationsFail(const AllocationsFail&) = delete;
  AllocationsFail& operator=(const AllocationsFail&) = delete;

  // How many allocations were refused so far.
  static size_t Refused();
};

}  // namespace korvane::test
