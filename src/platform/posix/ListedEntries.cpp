#include "ListedEntries.h"

#include <time.h>

#include <cstring>

namespace korvane {
namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// `a` is at least a whole tick of the clock the system stamps files with
// before `b`.
bool TickBefore(const struct timespec& a, const struct timespec& b, long tickNs) {
  const long long ns = (static_cast<long long>(b.tv_sec) - a.tv_sec) * 1000000000LL +
                       (static_cast<long long>(b.tv_nsec) - a.tv_nsec);
  return ns > tickNs;
}

}  // namespace

void ListedEntries::Start(int folder) {
  names_.clear();
  entries_.clear();
  whole_ = false;
  keeping_ = false;
  struct stat status;
  if (fstat(folder, &status) != 0) return;
  // Read after the folder's times: a change made after them, in a later
  // tick, gives the folder later times.
  struct timespec now, tick;
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 ||
      clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) {
    return;
  }
  const long tickNs = static_cast<long>(tick.tv_sec * 1000000000L + tick.tv_nsec);
  changed_ = status.st_ctim;
  modified_ = status.st_mtim;
  keeping_ = TickBefore(changed_, now, tickNs) && TickBefore(modified_, now, tickNs);
}

void ListedEntries::Add(const char* name, unsigned char type) {
  if (!keeping_) return;
  const size_t length = std::strlen(name);
  if (names_.size() + length + 1 > kMostNameBytes) {
    keeping_ = false;
    names_ = {};
    entries_ = {};
    return;
  }
  entries_.push_back({static_cast<uint32_t>(names_.size()), type});
  names_.append(name, length + 1);
}

bool ListedEntries::StillHold(int folder) const {
  if (!whole_) return false;
  struct stat status;
  return fstat(folder, &status) == 0 && SameTime(status.st_ctim, changed_) &&
         SameTime(status.st_mtim, modified_);
}

}  // namespace korvane
