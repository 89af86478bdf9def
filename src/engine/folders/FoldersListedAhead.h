// The folders of a walk listed ahead of it on threads of their own, and
// served to the walk as it reaches them: a walk given this as its listing
// source makes no listing of its own for a folder listed ahead, and waits
// only where the listing of its next folder is not done yet.
//
// Each folder is listed and its subfolders decided by the walk's rules
// (WalkRules.h), so the folders listed are those the walk enters, links
// included. The threads take the folders in the walk's order, the first one
// not yet listed first; the walk lists its next folder itself when no thread
// has taken it. At most `Folders` folders listed by the threads wait for the
// walk: memory is bounded in folders, not entries (a huge folder counts as
// one). An error met by a listing waits for the walk to reach it, where the
// walk would have met it itself.
//
// The walk's calls come from one thread; Stop from any. The listing threads
// are the search's (SearchThreads), started as there is work for them; the
// search's stop stops the listing by itself.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/folders/FileSystem.h"
#include "engine/folders/FolderListing.h"
#include "engine/folders/ListingSource.h"
#include "engine/threads/SearchThreads.h"
#include "engine/threads/StopRequest.h"

namespace korvane {

struct ListingAhead {
  unsigned Threads = 0;   // listing threads at most; with none the walk lists for itself
  unsigned Folders = 64;  // folders listed by them and not yet walked, at most
};

class FoldersListedAhead final : public ListingSource {
 public:
  // The walk starts at `start` (ending in a backslash) and enters subfolders.
  // The listing threads are started in `threads`; once its stop is made, it
  // is as if Stop was called. Ending this ends `threads` (SearchThreads::End),
  // whose threads may still be listing.
  FoldersListedAhead(FileSystem& fileSystem, const std::string& start, const std::string& mask,
                     const ListingAhead& ahead, SearchThreads& threads);
  ~FoldersListedAhead() override;
  FoldersListedAhead(const FoldersListedAhead&) = delete;
  FoldersListedAhead& operator=(const FoldersListedAhead&) = delete;

  EnteredFolder& Start() override;
  std::unique_ptr<DirectoryEnumeration> Files(EnteredFolder& folder) override;
  std::unique_ptr<SubfolderPass> Subfolders(EnteredFolder& folder) override;

  // No listing starts after this, every pass served ends at its next entry,
  // and the walk is given nothing more: at the stop, or where the walk needs
  // nothing more listed.
  void Stop();

  // A folder of the walk's tree, known once its parent is listed (inside only).
  struct Folder;

 private:
  class ServedFiles;
  class ServedSubfolders;

  void ListAhead();
  void List(Folder& folder);
  void AddSubfolders(Folder& folder);
  // Under mutex_.
  Folder* FirstNotListed() const;
  void Listed(Folder& folder);
  void WakeListers();
  // The walk's: lists its next folder or waits for the thread that does.
  void WaitForListing(Folder& folder, std::unique_lock<std::mutex>& lock);
  void LevelEnded(Folder& level, bool atItsEnd);

  FileSystem& fileSystem_;
  const std::string mask_;
  const ListingAhead ahead_;
  std::unique_ptr<Folder> start_;
  std::atomic<bool> servingStopped_{false};

  std::mutex mutex_;                // taken with LockSoon: the walker takes it for every folder
  std::condition_variable work_;    // listing threads: a folder to list and room, or the end
  std::condition_variable listed_;  // the walk: its next folder listed
  Folder* next_ = nullptr;          // the walk's next folder; null at the tree's end
  size_t notListed_ = 0;            // folders known and taken by no one
  unsigned listedAhead_ = 0;        // folders a thread has taken that the walk has not walked
  unsigned idle_ = 0;               // threads waiting for work, or starting
  unsigned started_ = 0;
  unsigned wanted_ = 0;  // threads to start as there is work: more as the walk waits
  // When the walk first asked for a listing, and how long it has waited for
  // listings since (its own included).
  std::optional<std::chrono::steady_clock::time_point> walkStarted_;
  std::chrono::steady_clock::duration waited_{};
  bool walkWaits_ = false;
  bool failed_ = false;  // a listing met an error the walk ends with
  bool ended_ = false;   // listing ahead is over: the walk is given nothing more
  SearchThreads& threads_;
  const StopRequest::Subscription stopOnRequest_;  // last: it calls Stop
};

}  // namespace korvane
