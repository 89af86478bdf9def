#include "engine/folders/FolderReadAhead.h"

#include <vector>

#include "engine/folders/FolderWalk.h"

namespace korvane {
namespace {

// The subfolders the walk enters, less links and junctions.
bool IsFolderToList(const DirectoryEntry& entry) {
  return IsFolderTheWalkEnters(entry) && (entry.Attributes & kAttributeReparsePoint) == 0;
}

// A folder listed, whose subfolders are being listed in turn.
struct ListedFolder {
  std::string Path;
  std::vector<std::string> Subfolders;
  size_t Next = 0;
};

}  // namespace

void FolderReadAhead::Run(const std::string& start) {
  // The levels live on the heap: a tree's depth is bounded only by its paths.
  std::vector<ListedFolder> levels;
  auto list = [&](std::string path) {
    if (!WaitForRoom()) return false;
    ListedFolder folder{std::move(path), {}, 0};
    if (auto entries = fileSystem_.Enumerate(folder.Path + "*.*")) {
      DirectoryEntry entry;
      while (entries->Next(entry)) {
        if (IsFolderToList(entry)) folder.Subfolders.push_back(entry.Name);
      }
    }
    levels.push_back(std::move(folder));
    return true;
  };
  try {
    if (!list(start)) return;
    while (!levels.empty()) {
      ListedFolder& level = levels.back();
      if (level.Next == level.Subfolders.size()) {
        levels.pop_back();
        continue;
      }
      const std::string& name = level.Subfolders[level.Next++];
      if (!list(level.Path + name + '\\')) return;
    }
  } catch (...) {
    // Nothing of this reaches the search: the walk lists the same folder.
  }
}

bool FolderReadAhead::WaitForRoom() {
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_ = true;
  room_.wait(lock, [this] { return stopped_ || listed_ < entered_ + allowance_; });
  waiting_ = false;
  if (stopped_) return false;
  ++listed_;
  return true;
}

void FolderReadAhead::WalkEntered() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++entered_;
  if (waiting_) room_.notify_one();
}

void FolderReadAhead::Allow(unsigned folders) {
  std::lock_guard<std::mutex> lock(mutex_);
  allowance_ = folders;
  if (waiting_) room_.notify_one();
}

void FolderReadAhead::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  room_.notify_one();
}

}  // namespace korvane
