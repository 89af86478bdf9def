#include "engine/folders/FoldersListedAhead.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/folders/WalkRules.h"
#include "engine/threads/LockSoon.h"

namespace korvane {

// A folder of the walk, from the moment its parent's listing names it.
struct FoldersListedAhead::Folder final : EnteredFolder {
  enum class State { Known, Listing, Listed };

  Folder(std::string path, Folder* parent, size_t index, bool belowALink)
      : EnteredFolder(std::move(path), parent, belowALink), Index(index) {}

  const size_t Index;  // in its parent's Children

  // Under mutex_.
  State state = State::Known;
  bool TakenAhead = false;  // by a listing thread: counts against the bound until walked

  // Written by whoever lists the folder, read by the walk once it is listed.
  PassListing Files;
  // Its entries until the subfolders are decided (Children); its error is
  // the one the walk meets after them (an identity's, where a link was asked).
  PassListing Subfolders;
  std::exception_ptr Error;  // the listing failed outside its passes (memory)
  bool Failed = false;       // the walk ends in this folder, with an error
  // The subfolders the walk enters, in its order.
  std::vector<std::unique_ptr<Folder>> Children;
};

namespace {

using Folder = FoldersListedAhead::Folder;

const Folder* ParentOf(const Folder* folder) {
  return static_cast<const Folder*>(folder->Parent);
}

// The folder after `folder` and all below it in the walk's order.
Folder* AfterSubtree(const Folder* folder) {
  while (const Folder* parent = ParentOf(folder)) {
    if (folder->Index + 1 < parent->Children.size()) {
      return parent->Children[folder->Index + 1].get();
    }
    folder = parent;
  }
  return nullptr;
}

// The folder the walk enters after `folder`, which is listed.
Folder* NextInWalkOrder(const Folder* folder) {
  return folder->Children.empty() ? AfterSubtree(folder) : folder->Children.front().get();
}

}  // namespace

// A folder's files, served to the walk.
class FoldersListedAhead::ServedFiles final : public DirectoryEnumeration {
 public:
  ServedFiles(FoldersListedAhead& owner, PassListing&& listing)
      : owner_(owner), listing_(std::move(listing)) {}

  bool Next(DirectoryEntry& entry) override {
    if (owner_.servingStopped_.load(std::memory_order_relaxed)) return false;
    if (next_ < listing_.Entries.size()) {
      entry = std::move(listing_.Entries[next_++]);
      return true;
    }
    if (listing_.Error) std::rethrow_exception(std::exchange(listing_.Error, nullptr));
    return false;
  }

 private:
  FoldersListedAhead& owner_;
  PassListing listing_;
  size_t next_ = 0;
};

// A folder's subfolders, served to the walk: one of its levels for as long as
// it is open.
class FoldersListedAhead::ServedSubfolders final : public SubfolderPass {
 public:
  ServedSubfolders(FoldersListedAhead& owner, Folder& folder) : owner_(owner), folder_(folder) {}
  ~ServedSubfolders() override { owner_.LevelEnded(folder_, atItsEnd_); }

  EnteredFolder* Next() override {
    if (owner_.servingStopped_.load(std::memory_order_relaxed)) return nullptr;
    if (next_ < folder_.Children.size()) return folder_.Children[next_++].get();
    if (folder_.Subfolders.Error) {
      std::rethrow_exception(std::exchange(folder_.Subfolders.Error, nullptr));
    }
    atItsEnd_ = true;
    return nullptr;
  }

 private:
  FoldersListedAhead& owner_;
  Folder& folder_;
  size_t next_ = 0;
  bool atItsEnd_ = false;
};

FoldersListedAhead::FoldersListedAhead(FileSystem& fileSystem, const std::string& start,
                                       const std::string& mask, const ListingAhead& ahead,
                                       SearchThreads& threads)
    : fileSystem_(fileSystem),
      mask_(mask),
      ahead_(ahead),
      start_(std::make_unique<Folder>(start, nullptr, 0, false)),
      next_(start_.get()),
      notListed_(1),
      threads_(threads),
      stopOnRequest_(threads.Stopping(), [this] { Stop(); }) {}

FoldersListedAhead::~FoldersListedAhead() {
  Stop();
  threads_.End();
}

void FoldersListedAhead::Stop() {
  servingStopped_.store(true, std::memory_order_relaxed);
  auto lock = LockSoon(mutex_);
  ended_ = true;
  work_.notify_all();
}

EnteredFolder& FoldersListedAhead::Start() {
  return *start_;
}

// The walk asks for the folders this source gave it, each once, in the order
// they were given: the walk's next folder.
std::unique_ptr<DirectoryEnumeration> FoldersListedAhead::Files(EnteredFolder& entered) {
  Folder& folder = static_cast<Folder&>(entered);
  auto lock = LockSoon(mutex_);
  if (ended_) return nullptr;
  if (folder.state != Folder::State::Listed) WaitForListing(folder, lock);
  // Reached: its listing no longer counts as ahead of the walk.
  if (folder.TakenAhead) {
    folder.TakenAhead = false;
    --listedAhead_;
    WakeListers();
  }
  if (folder.Error) std::rethrow_exception(folder.Error);
  lock.unlock();
  if (!folder.Files.Opened) {
    if (folder.Files.Error) std::rethrow_exception(folder.Files.Error);
    return nullptr;
  }
  return std::make_unique<ServedFiles>(*this, std::move(folder.Files));
}

std::unique_ptr<SubfolderPass> FoldersListedAhead::Subfolders(EnteredFolder& entered) {
  Folder& folder = static_cast<Folder&>(entered);
  {
    auto lock = LockSoon(mutex_);
    if (ended_) return nullptr;
    // The walk enters its subfolders next, in their order.
    next_ = NextInWalkOrder(&folder);
  }
  if (!folder.Subfolders.Opened) {
    if (folder.Subfolders.Error) std::rethrow_exception(folder.Subfolders.Error);
    return nullptr;
  }
  return std::make_unique<ServedSubfolders>(*this, folder);
}

void FoldersListedAhead::WaitForListing(Folder& folder, std::unique_lock<std::mutex>& lock) {
  const auto now = std::chrono::steady_clock::now();
  if (!walkStarted_) walkStarted_ = now;
  const bool nobodyTookIt = folder.state == Folder::State::Known;
  if (nobodyTookIt) {
    folder.state = Folder::State::Listing;
    --notListed_;
  }
  // A walk that spends most of its time waiting for listings, while every
  // listing thread is busy, gains by one more; a walk that mostly hands on
  // files (a warm tree: listing is quick next to it) keeps the threads it
  // has, which would otherwise take turns with the scan and with each other.
  if (idle_ == 0 && wanted_ < ahead_.Threads && 2 * waited_ >= now - *walkStarted_) {
    ++wanted_;
    WakeListers();
  }
  if (nobodyTookIt) {
    lock.unlock();
    List(folder);
    lock.lock();
    Listed(folder);
  }
  walkWaits_ = true;
  listed_.wait(lock, [&] { return folder.state == Folder::State::Listed; });
  walkWaits_ = false;
  waited_ += std::chrono::steady_clock::now() - now;
}

void FoldersListedAhead::LevelEnded(Folder& level, bool atItsEnd) {
  // Walked to its end, the level's subtree is of no further use; cut short
  // (a stop, an error), a listing thread may still be in it.
  auto lock = LockSoon(mutex_);
  if (atItsEnd && !ended_) level.Children.clear();
}

void FoldersListedAhead::ListAhead() {
  const SearchThreadScope searchThread(fileSystem_);
  auto lock = LockSoon(mutex_);
  for (;;) {
    work_.wait(lock, [this] {
      return ended_ || (!failed_ && notListed_ > 0 && listedAhead_ < ahead_.Folders);
    });
    --idle_;
    if (ended_) return;
    Folder* const folder = FirstNotListed();
    folder->state = Folder::State::Listing;
    folder->TakenAhead = true;
    --notListed_;
    ++listedAhead_;
    lock.unlock();
    List(*folder);
    lock.lock();
    Listed(*folder);
    ++idle_;
  }
}

Folder* FoldersListedAhead::FirstNotListed() const {
  // Every folder before the walk's next one is listed; the folders after it
  // that a thread took are at most the bound, so this looks at few.
  for (Folder* folder = next_; folder;) {
    if (folder->state == Folder::State::Known) return folder;
    folder =
        folder->state == Folder::State::Listed ? NextInWalkOrder(folder) : AfterSubtree(folder);
  }
  return nullptr;
}

void FoldersListedAhead::Listed(Folder& folder) {
  folder.state = Folder::State::Listed;
  notListed_ += folder.Children.size();
  // The walk ends where it meets the error: what comes after it in the
  // walk's order is of no use, and what comes before, the walk lists itself.
  failed_ = failed_ || folder.Failed;
  if (walkWaits_ && &folder == next_) listed_.notify_one();
  WakeListers();
}

void FoldersListedAhead::WakeListers() {
  if (ended_ || failed_ || listedAhead_ >= ahead_.Folders) return;
  const size_t work = std::min<size_t>(notListed_, ahead_.Folders - listedAhead_);
  for (size_t woken = 0; woken < std::min<size_t>(work, idle_); ++woken) work_.notify_one();
  while (idle_ < work && started_ < wanted_) {
    try {
      if (!threads_.Start([this] { ListAhead(); })) return;  // the search is ending
    } catch (...) {
      // No thread now (the system's limit, memory): the threads there are,
      // or the walk itself, list the rest. Nothing may leave a listing thread.
      return;
    }
    ++started_;
    ++idle_;
  }
}

void FoldersListedAhead::List(Folder& folder) {
  try {
    folder.Files = ListPass(fileSystem_, FilePassPattern(folder.Path, mask_), kFilePassExcludes);
    // After an error the walk ends there; after a stop it asks no more.
    folder.Failed = folder.Files.Error != nullptr;
    if (folder.Failed || servingStopped_.load(std::memory_order_relaxed)) return;
    folder.Subfolders =
        ListPass(fileSystem_, SubfolderPassPattern(folder.Path), kSubfolderPassExcludes);
    folder.Failed = folder.Subfolders.Error != nullptr;
    AddSubfolders(folder);
  } catch (...) {
    folder.Error = std::current_exception();
    folder.Failed = true;
  }
}

void FoldersListedAhead::AddSubfolders(Folder& folder) {
  for (const DirectoryEntry& entry : folder.Subfolders.Entries) {
    std::optional<Subfolder> entered;
    try {
      entered = SubfolderEntered(fileSystem_, folder, entry);
    } catch (...) {
      // The walk meets this error here: nothing after it is walked.
      folder.Subfolders.Error = std::current_exception();
      folder.Failed = true;
      break;
    }
    if (!entered) continue;
    folder.Children.push_back(std::make_unique<Folder>(
        std::move(entered->Path), &folder, folder.Children.size(), entered->BelowALink));
  }
  // What the walk enters is in Children.
  folder.Subfolders.Entries = {};
}

}  // namespace korvane
