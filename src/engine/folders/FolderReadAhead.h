// Lists the folders of a walk ahead of it, in the walk's order, so that the
// walk's own listings come from the system's cache where listing waits on the
// disk. It finds nothing for the search: it only lists, and passes over links
// and junctions (so that it always ends; the walk lists linked folders
// itself). How far it may run ahead of the walk is set from outside, and
// changed as the search goes.
//
// Thread-safe: Run on a thread of its own, the rest from any thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "engine/folders/FileSystem.h"

namespace korvane {

class FolderReadAhead {
 public:
  explicit FolderReadAhead(FileSystem& fileSystem) : fileSystem_(fileSystem) {}
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // Lists `start` (ending in a backslash) and every folder below it,
  // depth-first, never more folders than the walk has entered plus the
  // allowance. Returns at the tree's end, at Stop, or at the first listing
  // that throws (the walk meets that error itself, in its place).
  void Run(const std::string& start);
  // The walk has entered its next folder.
  void WalkEntered();
  // From now on up to `folders` folders may be listed beyond those the walk
  // has entered; 0 holds the read-ahead where it is.
  void Allow(unsigned folders);
  // Ends Run soon; no listing starts after it.
  void Stop();

 private:
  // Waits until the next folder may be listed and counts it; false at Stop.
  bool WaitForRoom();

  FileSystem& fileSystem_;
  std::mutex mutex_;
  std::condition_variable room_;
  unsigned long long listed_ = 0;   // folders this has listed
  unsigned long long entered_ = 0;  // folders the walk has entered
  unsigned allowance_ = 0;
  bool waiting_ = false;
  bool stopped_ = false;
};

}  // namespace korvane
