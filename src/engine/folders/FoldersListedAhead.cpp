#include "engine/folders/FoldersListedAhead.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "engine/folders/FolderWalk.h"

namespace korvane {

// A folder of the walk, from the moment its parent's listing names it.
struct FoldersListedAhead::Folder {
  enum class State { Known, Listing, Listed };

  Folder(std::string path, Folder* parent, size_t index, bool belowALink)
      : Path(std::move(path)), Parent(parent), Index(index), BelowALink(belowALink) {}

  const std::string Path;
  Folder* const Parent;
  const size_t Index;     // in Parent->Children
  const bool BelowALink;  // reached through a link or a junction, here or above

  // Under mutex_.
  State state = State::Known;
  bool TakenAhead = false;  // by a listing thread: counts against the bound until walked
  bool FilesServed = false;

  // Written by whoever lists the folder, read by the walk once it is listed.
  PassListing Files;
  PassListing Subfolders;
  std::exception_ptr Error;  // the listing failed outside its passes (memory)
  bool Failed = false;       // the walk ends in this folder, with an error
  // The subfolders the walk enters, in its order.
  std::vector<std::unique_ptr<Folder>> Children;
  // The identities of the linked subfolders, asked to tell a link back to a
  // folder on the way down, in the listing's order; the walk asks for them
  // in the same order.
  struct LinkCheck {
    std::string Name;
    IdentityAnswer Answer;
  };
  std::vector<LinkCheck> LinkChecks;
  size_t NextCheck = 0;  // the walk's

  // This folder's identity, asked for once by whoever first needs it.
  std::once_flag IdentityTaken;
  IdentityAnswer Identity;
};

namespace {

using Folder = FoldersListedAhead::Folder;

// The folder after `folder` and all below it in the walk's order.
Folder* AfterSubtree(Folder* folder) {
  for (; folder->Parent; folder = folder->Parent) {
    if (folder->Index + 1 < folder->Parent->Children.size()) {
      return folder->Parent->Children[folder->Index + 1].get();
    }
  }
  return nullptr;
}

// The folder the walk enters after `folder`, which is listed.
Folder* NextInWalkOrder(Folder* folder) {
  return folder->Children.empty() ? AfterSubtree(folder) : folder->Children.front().get();
}

}  // namespace

// A pass served to the walk; a subfolder pass is one of the walk's levels for
// as long as it is open.
class FoldersListedAhead::ServedListing final : public DirectoryEnumeration {
 public:
  ServedListing(FoldersListedAhead& owner, PassListing&& listing, Folder* level)
      : owner_(owner), listing_(std::move(listing)), level_(level) {
    if (level_) owner_.levels_.push_back(level_);
  }
  ~ServedListing() override {
    if (level_) owner_.LevelEnded(*level_, atItsEnd_);
  }

  bool Next(DirectoryEntry& entry) override {
    if (owner_.servingStopped_.load(std::memory_order_relaxed)) return false;
    if (next_ < listing_.Entries.size()) {
      entry = std::move(listing_.Entries[next_++]);
      return true;
    }
    if (listing_.Error) std::rethrow_exception(std::exchange(listing_.Error, nullptr));
    atItsEnd_ = true;
    return false;
  }

 private:
  FoldersListedAhead& owner_;
  PassListing listing_;
  Folder* const level_;
  size_t next_ = 0;
  bool atItsEnd_ = false;
};

FoldersListedAhead::FoldersListedAhead(FileSystem& inner, const std::string& start,
                                       const std::string& mask, const ListingAhead& ahead,
                                       const StopRequest& stop)
    : ForwardingFileSystem(inner),
      mask_(mask),
      ahead_(ahead),
      start_(std::make_unique<Folder>(start, nullptr, 0, false)),
      next_(start_.get()),
      notListed_(1),
      threads_(ahead.Threads),
      stopOnRequest_(stop, [this] { Stop(); }) {}

FoldersListedAhead::~FoldersListedAhead() {
  Stop();
  threads_.JoinAll();
}

void FoldersListedAhead::Stop() {
  servingStopped_.store(true, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  work_.notify_all();
}

std::unique_ptr<DirectoryEnumeration> FoldersListedAhead::Enumerate(const std::string& pattern) {
  std::unique_lock<std::mutex> lock(mutex_);
  Folder* const folder = next_;
  const size_t cut = pattern.rfind('\\') + 1;
  const std::string_view asked = std::string_view(pattern).substr(cut);
  const bool expected = folder && cut == folder->Path.size() &&
                        pattern.compare(0, cut, folder->Path) == 0 &&
                        asked == (folder->FilesServed ? std::string_view("*.*") : mask_);
  if (ended_ || !expected) {
    // Not what the walk was to ask next: whatever it does now, it does on
    // its own, and nothing listed ahead is of use to it any more.
    ended_ = true;
    work_.notify_all();
    lock.unlock();
    return Inner().Enumerate(pattern);
  }
  if (folder->state != Folder::State::Listed) WaitForListing(*folder, lock);
  if (!folder->FilesServed) {
    // Reached: its listing no longer counts as ahead of the walk.
    folder->FilesServed = true;
    if (folder->TakenAhead) {
      --listedAhead_;
      WakeListers();
    }
    if (folder->Error) std::rethrow_exception(folder->Error);
    lock.unlock();
    return Serve(std::move(folder->Files), nullptr);
  }
  // The walk enters its subfolders next, in their order.
  next_ = NextInWalkOrder(folder);
  lock.unlock();
  return Serve(std::move(folder->Subfolders), folder);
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

std::unique_ptr<DirectoryEnumeration> FoldersListedAhead::Serve(PassListing&& listing,
                                                                Folder* level) {
  if (!listing.Opened) {
    if (listing.Error) std::rethrow_exception(listing.Error);
    return nullptr;
  }
  return std::make_unique<ServedListing>(*this, std::move(listing), level);
}

void FoldersListedAhead::LevelEnded(Folder& level, bool atItsEnd) {
  levels_.pop_back();
  // Walked to its end, the level's subtree is of no further use; cut short
  // (a stop, an error), a listing thread may still be in it.
  std::lock_guard<std::mutex> lock(mutex_);
  if (atItsEnd && !ended_) level.Children.clear();
}

std::optional<FolderIdentity> FoldersListedAhead::IdentifyFolder(const std::string& folder) {
  if (!levels_.empty()) {
    // A linked subfolder of the deepest level, then the levels themselves,
    // deepest first: the walk asks as the listing did.
    Folder& deepest = *levels_.back();
    const std::string& path = deepest.Path;
    if (folder.size() > path.size() + 1 && folder.compare(0, path.size(), path) == 0 &&
        folder.back() == '\\') {
      const std::string_view name =
          std::string_view(folder).substr(path.size(), folder.size() - path.size() - 1);
      for (size_t check = deepest.NextCheck; check < deepest.LinkChecks.size(); ++check) {
        if (deepest.LinkChecks[check].Name == name) {
          deepest.NextCheck = check + 1;
          return deepest.LinkChecks[check].Answer.Get();
        }
      }
    }
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
      if ((*level)->Path == folder) return IdentityOf(**level);
    }
  }
  return Inner().IdentifyFolder(folder);
}

std::optional<FolderIdentity> FoldersListedAhead::IdentityOf(Folder& folder) {
  std::call_once(folder.IdentityTaken,
                 [&] { folder.Identity = IdentityAnswer::Ask(Inner(), folder.Path); });
  return folder.Identity.Get();
}

void FoldersListedAhead::ListAhead() {
  Inner().EnterSearchThread();
  std::unique_lock<std::mutex> lock(mutex_);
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
      threads_.Start([this] { ListAhead(); });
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
    folder.Files = ListPass(Inner(), folder.Path + mask_, kFilePassExcludes);
    // After an error the walk ends there; after a stop it asks no more.
    folder.Failed = folder.Files.Error != nullptr;
    if (folder.Failed || servingStopped_.load(std::memory_order_relaxed)) return;
    folder.Subfolders = ListPass(Inner(), folder.Path + "*.*", kSubfolderPassExcludes);
    folder.Failed = folder.Subfolders.Error != nullptr;
    if (folder.Failed) return;
    AddSubfolders(folder);
  } catch (...) {
    folder.Error = std::current_exception();
    folder.Failed = true;
  }
}

void FoldersListedAhead::AddSubfolders(Folder& folder) {
  for (const DirectoryEntry& entry : folder.Subfolders.Entries) {
    if (!IsFolderTheWalkEnters(entry)) continue;
    const bool throughALink = folder.BelowALink || (entry.Attributes & kAttributeReparsePoint) != 0;
    std::string path = folder.Path + entry.Name + '\\';
    if (throughALink) {
      // As the walk decides: only below a link can a folder be one on the
      // way down.
      folder.LinkChecks.push_back({entry.Name, IdentityAnswer::Ask(Inner(), path)});
      try {
        if (IsOnTheWayDown(folder, folder.LinkChecks.back().Answer.Get())) continue;
      } catch (...) {
        folder.Failed = true;  // the walk meets this error here: nothing after it is walked
        return;
      }
    }
    folder.Children.push_back(
        std::make_unique<Folder>(std::move(path), &folder, folder.Children.size(), throughALink));
  }
}

bool FoldersListedAhead::IsOnTheWayDown(Folder& parent,
                                        const std::optional<FolderIdentity>& target) {
  if (!target) return false;
  for (Folder* level = &parent; level; level = level->Parent) {
    if (IdentityOf(*level) == target) return true;
  }
  return false;
}

}  // namespace korvane
