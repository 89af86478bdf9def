// What a listing of a folder read, kept so that the next listing of the same
// folder on the same thread is served from memory instead of reading the
// folder again: the walk lists every folder twice in a row (files, then
// subfolders), and on a file system that keeps large folders in a hashed
// tree (ext4), each reading builds that tree's order anew.
//
// The next listing is served only where nothing can have changed in between:
// the folder's change and modification times are those taken before the
// first read, and they were already older than the system's clock tick then
// (a change made in the same tick as an earlier one may leave both times as
// they were). That holds only where the file system stamps its folders with
// that clock: local file systems of the kinds that keep nanoseconds (ext4,
// XFS, Btrfs, F2FS, tmpfs), where a time that is a whole second must also be
// a second old (ext4 with small inodes keeps whole seconds only). Anywhere
// else (FAT, network and user-space file systems, whose times may be coarse,
// another machine's, or cached) every listing reads the folder. Only whole
// listings are kept, and only small ones: a huge folder is read again rather
// than held twice.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// Whether a listing of a folder of the file system of kind `fileSystemKind`
// (statfs's f_type), changed and modified at those times, may serve the
// next: read at `now` of the clock the system stamps files with, whose tick
// is `tickNs`.
bool MayServeTheNextListing(long fileSystemKind, const struct timespec& changed,
                            const struct timespec& modified, const struct timespec& now,
                            long tickNs);

// The kind of file system (statfs's f_type) of the device last asked about:
// the walk's folders are mostly on one device, and its kind is asked once.
struct FileSystemKindSeen {
  bool known = false;
  dev_t device = 0;
  long kind = 0;
};

class ListedEntries {
 public:
  struct Entry {
    const char* Name;
    unsigned char Type;  // dirent's d_type
  };

  // A listing of the folder open as `folder` starts reading it from its
  // beginning: what was kept goes. `seen` is this thread's, of this file
  // system, and kept up to date.
  void Start(int folder, FileSystemKindSeen& seen);
  // The reading's next entry.
  void Add(const char* name, unsigned char type);
  // The reading reached the folder's end without an error.
  void EndReached() { whole_ = keeping_; }
  // The entries kept hold for a listing starting now: the folder was read to
  // its end and has not changed since.
  bool StillHold(int folder) const;

  size_t Count() const { return entries_.size(); }
  Entry At(size_t index) const {
    return {names_.data() + entries_[index].NameAt, entries_[index].Type};
  }

 private:
  struct Kept {
    uint32_t NameAt;  // in names_, ended by a zero byte
    unsigned char Type;
  };
  // The most bytes of names kept.
  static constexpr size_t kMostNameBytes = 1 << 20;

  std::string names_;
  std::vector<Kept> entries_;
  struct timespec changed_ {};
  struct timespec modified_ {};
  bool keeping_ = false;  // the folder's times allow serving a later listing
  bool whole_ = false;    // read to its end while keeping
};

}  // namespace korvane
