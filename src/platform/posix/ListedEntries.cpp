#include "ListedEntries.h"

#include <sys/vfs.h>
#include <time.h>

#include <cstring>

namespace korvane {
namespace {

constexpr long long kNanosecondsPerSecond = 1000000000;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// `a` is at least a whole tick of the clock the system stamps files with
// before `b`.
bool TickBefore(const struct timespec& a, const struct timespec& b, long long tickNs) {
  const long long ns = (static_cast<long long>(b.tv_sec) - a.tv_sec) * kNanosecondsPerSecond +
                       (static_cast<long long>(b.tv_nsec) - a.tv_nsec);
  return ns > tickNs;
}

// The kinds of file system (statfs's f_type, from linux/magic.h) that stamp
// their folders with the system's clock, to the nanosecond.
constexpr long kFineKinds[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0xF2F52010,  // F2FS
    0x01021994,  // tmpfs
};

bool IsFineKind(long kind) {
  for (const long fine : kFineKinds) {
    if (kind == fine) return true;
  }
  return false;
}

// The tick of the clock the system stamps files with, asked once; -1 where
// the system does not tell.
long CoarseTickNs() {
  static const long tick = [] {
    struct timespec resolution;
    if (clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0) return -1L;
    return static_cast<long>(resolution.tv_sec * kNanosecondsPerSecond + resolution.tv_nsec);
  }();
  return tick;
}

}  // namespace

bool MayServeTheNextListing(long fileSystemKind, const struct timespec& changed,
                            const struct timespec& modified, const struct timespec& now,
                            long tickNs) {
  if (!IsFineKind(fileSystemKind)) return false;
  // Where a time is a whole second, the file system may keep no more
  // (ext4's small inodes): a change within that second would leave it as it
  // is, so it must be a second old as well. (Folders made from an archive or
  // an image are whole seconds on any inode.)
  const auto oldEnough = [&](const struct timespec& time) {
    return TickBefore(time, now, time.tv_nsec == 0 ? kNanosecondsPerSecond + tickNs : tickNs);
  };
  return oldEnough(changed) && oldEnough(modified);
}

void ListedEntries::Start(int folder, FileSystemKindSeen& seen) {
  names_.clear();
  entries_.clear();
  whole_ = false;
  keeping_ = false;
  struct stat status;
  if (fstat(folder, &status) != 0) return;
  if (!seen.known || seen.device != status.st_dev) {
    struct statfs kind;
    if (fstatfs(folder, &kind) != 0) return;
    seen = {true, status.st_dev, static_cast<long>(kind.f_type)};
  }
  // Read after the folder's times: a change made after them, in a later
  // tick, gives the folder later times.
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || CoarseTickNs() < 0) return;
  changed_ = status.st_ctim;
  modified_ = status.st_mtim;
  keeping_ = MayServeTheNextListing(seen.kind, changed_, modified_, now, CoarseTickNs());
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
