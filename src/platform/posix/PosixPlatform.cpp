// Linux and other POSIX systems: paths are handed to the system with every
// backslash turned into a slash; the code page has no double-byte characters
// and only A-Z change case. Only regular files are read, so that a pipe or a
// device in a searched folder can never block the walk.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "OwnedHandles.h"
#include "WildcardMatch.h"
#include "platform/Platform.h"

namespace korvane {
namespace {

std::string ToSystemPath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// A folder opened for listing. While it is the folder listed last it stays
// open after its listing ends: the walk lists every folder twice (files, then
// subfolders), and the second listing rewinds it instead of opening it again;
// the files in it are opened relative to it, which saves looking up the whole
// path for each. Another thread may list folders meanwhile (folders listed
// ahead of the walk): a folder is listed by one enumeration at a time, and
// only the one that claims it rewinds it.
class OpenFolder {
 public:
  OpenFolder(std::string path, FolderHandle dir) : path_(std::move(path)), dir_(std::move(dir)) {}

  // The folder part of the paths it was opened for: up to and including the
  // last slash, empty for the current directory.
  const std::string& Path() const { return path_; }
  DIR* Dir() const { return dir_.Get(); }
  // True when no enumeration lists the folder now: the caller lists it.
  bool ClaimListing() {
    bool listing = false;
    return listing_.compare_exchange_strong(listing, true);
  }
  void EndListing() { listing_.store(false); }

 private:
  std::string path_;
  FolderHandle dir_;
  std::atomic<bool> listing_{false};
};

// A path split into its folder part (as in OpenFolder::Path) and its last part.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

class PosixEnumeration final : public DirectoryEnumeration {
 public:
  PosixEnumeration(std::shared_ptr<OpenFolder> folder, std::string mask)
      : folder_(std::move(folder)), mask_(std::move(mask)) {}
  // The folder was claimed for this enumeration (ClaimListing).
  ~PosixEnumeration() override { folder_->EndListing(); }

  bool Next(DirectoryEntry& entry) override {
    while (const dirent* found = readdir(folder_->Dir())) {
      if (!WildcardMatch(mask_, found->d_name)) continue;
      entry.Name = found->d_name;
      entry.Attributes = AttributesOf(*found);
      return true;
    }
    return false;
  }

 private:
  // A folder, or a file; a symbolic link is reported as Windows reports a
  // link, as the folder or file it leads to, marked as a reparse point.
  uint32_t AttributesOf(const dirent& found) const {
    if (found.d_type == DT_DIR) return kAttributeDirectory;
    bool link = found.d_type == DT_LNK;
    if (found.d_type == DT_UNKNOWN) {
      struct stat status;
      if (fstatat(dirfd(folder_->Dir()), found.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return kAttributeArchive;
      }
      if (S_ISDIR(status.st_mode)) return kAttributeDirectory;
      link = S_ISLNK(status.st_mode);
    }
    if (!link) return kAttributeArchive;
    struct stat status;  // follows the link, as the walk enters linked folders
    const bool folder =
        fstatat(dirfd(folder_->Dir()), found.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
    return (folder ? kAttributeDirectory : kAttributeArchive) | kAttributeReparsePoint;
  }

  std::shared_ptr<OpenFolder> folder_;
  std::string mask_;
};

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(FileDescriptor fd, off_t sizeAtOpen)
      : fd_(std::move(fd)), sizeAtOpen_(sizeAtOpen) {}

  std::ptrdiff_t Read(char* buffer, size_t capacity) override {
    if (atEnd_) return 0;
    for (;;) {
      const ssize_t got = read(fd_.Get(), buffer, capacity);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        total_ += got;
        // A read that stops short exactly at the size the file had when it was
        // opened has reached the end: the read that would only return 0 is
        // saved (most files take one read). A file that has grown since gives
        // more than that size and is read on until a read returns 0.
        atEnd_ = static_cast<size_t>(got) < capacity && total_ == sizeAtOpen_;
      }
      return got;
    }
  }

 private:
  FileDescriptor fd_;
  off_t sizeAtOpen_;
  off_t total_ = 0;
  bool atEnd_ = false;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    auto [folder, mask] = SplitPath(ToSystemPath(pattern));
    std::shared_ptr<OpenFolder> open = Recent();
    if (open && open->Path() == folder && open->ClaimListing()) {
      rewinddir(open->Dir());
    } else {
      FolderHandle dir(opendir(folder.empty() ? "." : folder.c_str()));
      if (!dir) return nullptr;
      open = std::make_shared<OpenFolder>(std::move(folder), std::move(dir));
      open->ClaimListing();
      std::lock_guard<std::mutex> lock(recentMutex_);
      recent_ = open;
      recentStamp_.store(++lastStamp, std::memory_order_release);
    }
    return std::make_unique<PosixEnumeration>(std::move(open), std::move(mask));
  }

  bool HasAttributes(const std::string& path) override {
    struct stat status;
    return stat(ToSystemPath(path).c_str(), &status) == 0;
  }

  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    struct stat status;  // follows links
    if (stat(ToSystemPath(folder).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return std::nullopt;
    }
    return FolderIdentity{static_cast<uint64_t>(status.st_dev),
                          static_cast<uint64_t>(status.st_ino)};
  }

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    // Each thread converts its paths in a buffer of its own, which stops
    // growing at the longest path: no allocation per file.
    thread_local std::string systemPath;
    systemPath.assign(path);
    for (char& c : systemPath) {
      if (c == '\\') c = '/';
    }
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    const size_t slash = systemPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view folder(systemPath.data(), nameStart);
    const char* const name = systemPath.c_str() + nameStart;
    // Held while in use: the folder stays open even if a walk moves on meanwhile.
    const std::shared_ptr<OpenFolder> recent = RecentSeenHere();
    FileDescriptor fd(recent && *name != '\0' && recent->Path() == folder
                          ? openat(dirfd(recent->Dir()), name, kFlags)
                          : open(systemPath.c_str(), kFlags));
    if (!fd) return nullptr;
    struct stat status;
    if (fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    return std::make_unique<PosixInputFile>(std::move(fd), status.st_size);
  }

 private:
  std::shared_ptr<OpenFolder> Recent() {
    std::lock_guard<std::mutex> lock(recentMutex_);
    return recent_;
  }

  // Recent() without its lock while the folder listed last is the one this
  // thread saw last: every worker of a search opens files here, hundreds of
  // thousands a second, and the one lock for all of them was a queue.
  std::shared_ptr<OpenFolder> RecentSeenHere() {
    struct Seen {
      uint64_t stamp = 0;
      std::weak_ptr<OpenFolder> folder;  // does not keep a folder open
    };
    thread_local Seen seen;
    if (seen.stamp != recentStamp_.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> lock(recentMutex_);
      seen.folder = recent_;
      seen.stamp = recentStamp_.load(std::memory_order_relaxed);
    }
    return seen.folder.lock();
  }

  // Files are opened on other threads than the walk's (the parallel search).
  std::mutex recentMutex_;
  std::shared_ptr<OpenFolder> recent_;  // the folder listed last
  // Set with recent_, from lastStamp: no two file systems' folders share a
  // stamp, so a thread's view of one is never taken for another's.
  std::atomic<uint64_t> recentStamp_{0};
  static inline std::atomic<uint64_t> lastStamp{0};
};

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(ToSystemPath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string CurrentDirectory() {
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

unsigned UsableProcessors() {
  // The affinity mask of a machine with more processors than cpu_set_t holds
  // does not fit: there the machine's count is the best guess.
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
    const int count = CPU_COUNT(&usable);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

std::chrono::nanoseconds ProcessorTimeOfThisProcess() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

const CodePage& AnsiCodePage() {
  static const CodePage codePage;
  return codePage;
}

CaseFolding BuildAnsiCaseFolding() {
  return CaseFolding::AsciiLetters();
}

const CaseFolding& AnsiCaseFolding() {
  static const CaseFolding folding = BuildAnsiCaseFolding();
  return folding;
}

}  // namespace korvane
