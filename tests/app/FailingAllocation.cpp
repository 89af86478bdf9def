/*
 * Replaces the program's global operator new and delete with malloc and free, and refuses a
 * request once its size reaches the threshold that an AllocationsFail sets and its destructor
 * lifts.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace korvane::test {
namespace {

std::atomic<size_t> failFrom{SIZE_MAX};
std::atomic<size_t> refused{0};

}  // namespace

AllocationsFail::AllocationsFail(size_t fromBytes) {
  failFrom = fromBytes;
}

AllocationsFail::~AllocationsFail() {
  failFrom = SIZE_MAX;
}

size_t AllocationsFail::Refused() {
  return refused;
}

}  // namespace korvane::test

void* operator new(std::size_t size) {
  if (size >= korvane::test::failFrom.load(std::memory_order_relaxed)) {
    ++korvane::test::refused;
    throw std::bad_alloc();
  }
  // malloc may answer a size of 0 with null, which would pass for exhausted memory, so one byte is
  // requested.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
