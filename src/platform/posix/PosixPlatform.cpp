// Linux and other POSIX systems: paths are handed to the system with every
// backslash turned into a slash; the code page has no double-byte characters
// and only A-Z change case. Only regular files are read, so that a pipe or a
// device in a searched folder can never block the walk.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ListedEntries.h"
#include "OwnedHandles.h"
#include "WildcardMatch.h"
#include "platform/Platform.h"

// GCC says it builds for ThreadSanitizer with a macro, Clang with a feature.
#if defined(__SANITIZE_THREAD__)
#define KORVANE_UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVANE_UNDER_THREAD_SANITIZER 1
#endif
#endif
#if !defined(KORVANE_UNDER_THREAD_SANITIZER)
#define KORVANE_UNDER_THREAD_SANITIZER 0
#endif

namespace korvane {
namespace {

std::string ToSystemPath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// A folder opened for listing, by one thread and only ever used by it: with
// each search thread on a table of open files of its own, a descriptor
// number means another file, or nothing, on any other thread. The thread
// keeps the folder it listed last open after the listing ends (KeptFolder):
// the walk lists every folder twice (files, then subfolders), and the second
// listing rewinds it instead of opening it again, or, where the folder has not
// changed since the first, is served from what the first read (ListedEntries).
// While the thread lists it, the files in it are opened relative to it, which
// saves looking up the whole path for each.
class OpenFolder {
 public:
  OpenFolder(std::string path, FolderHandle dir) : path_(std::move(path)), dir_(std::move(dir)) {}

  // The folder part of the paths it was opened for: up to and including the
  // last slash, empty for the current directory.
  const std::string& Path() const { return path_; }
  DIR* Dir() const { return dir_.Get(); }
  // An enumeration lists the folder now.
  bool Listing() const { return listing_; }
  void SetListing(bool listing) { listing_ = listing; }
  ListedEntries& Listed() { return listed_; }

 private:
  std::string path_;
  FolderHandle dir_;
  bool listing_ = false;
  ListedEntries listed_;
};

// The folder this thread listed last, and which file system it belongs to:
// no two file systems share a stamp, so a thread's folder of one is never
// taken for another's. Released by the thread's next listing of another
// folder, as the thread leaves a search (LeaveSearchThread), at the thread's
// end, or when its file system goes on this thread.
struct KeptFolder {
  uint64_t owner = 0;
  std::shared_ptr<OpenFolder> folder;
};
thread_local KeptFolder keptFolder;

// The kind of file system this thread last saw a folder of, and which file
// system object asked: a device may be mounted anew, with another kind, by
// the next search.
struct KindSeen {
  uint64_t owner = 0;
  FileSystemKindSeen seen;
};
thread_local KindSeen kindSeen;

// A path split into its folder part (as in OpenFolder::Path) and its last part.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// One listing of a folder: read from the system, the entries kept as they
// come (ListedEntries), or, where they were kept and the folder has not
// changed since, served from them.
class PosixEnumeration final : public DirectoryEnumeration {
 public:
  PosixEnumeration(std::shared_ptr<OpenFolder> folder, std::string mask, bool fromListed)
      : folder_(std::move(folder)), mask_(std::move(mask)), fromListed_(fromListed) {}
  // The folder was opened or rewound for this enumeration, on this thread.
  ~PosixEnumeration() override { folder_->SetListing(false); }

  bool Next(DirectoryEntry& entry) override {
    ListedEntries& listed = folder_->Listed();
    if (fromListed_) {
      while (nextListed_ < listed.Count()) {
        const ListedEntries::Entry found = listed.At(nextListed_++);
        if (!WildcardMatch(mask_, found.Name)) continue;
        return Report(found.Name, found.Type, entry);
      }
      return false;
    }
    for (;;) {
      errno = 0;
      const dirent* found = readdir(folder_->Dir());
      if (!found) {
        if (errno == 0) listed.EndReached();
        return false;
      }
      listed.Add(found->d_name, found->d_type);
      if (!WildcardMatch(mask_, found->d_name)) continue;
      return Report(found->d_name, found->d_type, entry);
    }
  }

 private:
  bool Report(const char* name, unsigned char type, DirectoryEntry& entry) const {
    entry.Name = name;
    entry.Attributes = AttributesOf(name, type);
    return true;
  }

  // A folder, or a file; a symbolic link is reported as Windows reports a
  // link, as the folder or file it leads to, marked as a reparse point.
  uint32_t AttributesOf(const char* name, unsigned char type) const {
    if (type == DT_DIR) return kAttributeDirectory;
    bool link = type == DT_LNK;
    if (type == DT_UNKNOWN) {
      struct stat status;
      if (fstatat(dirfd(folder_->Dir()), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return kAttributeArchive;
      }
      if (S_ISDIR(status.st_mode)) return kAttributeDirectory;
      link = S_ISLNK(status.st_mode);
    }
    if (!link) return kAttributeArchive;
    struct stat status;  // follows the link, as the walk enters linked folders
    const bool folder =
        fstatat(dirfd(folder_->Dir()), name, &status, 0) == 0 && S_ISDIR(status.st_mode);
    return (folder ? kAttributeDirectory : kAttributeArchive) | kAttributeReparsePoint;
  }

  std::shared_ptr<OpenFolder> folder_;
  std::string mask_;
  const bool fromListed_;
  size_t nextListed_ = 0;
};

// Closes every descriptor of this thread's table but 0, 1 and 2: at once
// where the system can (Linux 5.9 and later), else one by one as the table
// lists them, else every number up to the process's limit.
void CloseAllButTheStandardThree() {
#if defined(SYS_close_range)
  if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0) return;
#endif
  std::vector<int> open;
  if (FolderHandle table(opendir("/proc/thread-self/fd")); table) {
    while (const dirent* entry = readdir(table.Get())) {
      const int fd = std::atoi(entry->d_name);
      if (fd > 2 && fd != dirfd(table.Get())) open.push_back(fd);
    }
    table.Reset();
    for (const int fd : open) close(fd);
    return;
  }
  struct rlimit limit;
  const rlim_t most = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
  for (rlim_t fd = 3; fd < std::min<rlim_t>(most, 1 << 20); ++fd) close(static_cast<int>(fd));
}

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
  // Its folders open on the thread that destroys it go with it; those of
  // the search's threads went as each left the search.
  ~PosixFileSystem() override { ReleaseFolderKeptHere(); }

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    auto [folder, mask] = SplitPath(ToSystemPath(pattern));
    std::shared_ptr<OpenFolder> open;
    if (const OpenFolder* kept = KeptHere(); kept && kept->Path() == folder && !kept->Listing()) {
      open = keptFolder.folder;
      if (open->Listed().StillHold(dirfd(open->Dir()))) {
        open->SetListing(true);
        return std::make_unique<PosixEnumeration>(std::move(open), std::move(mask), true);
      }
      rewinddir(open->Dir());
    } else {
      FolderHandle dir(opendir(folder.empty() ? "." : folder.c_str()));
      if (!dir) return nullptr;
      open = std::make_shared<OpenFolder>(std::move(folder), std::move(dir));
      keptFolder = {stamp_, open};
    }
    if (kindSeen.owner != stamp_) kindSeen = {stamp_, {}};
    open->Listed().Start(dirfd(open->Dir()), kindSeen.seen);
    open->SetListing(true);
    return std::make_unique<PosixEnumeration>(std::move(open), std::move(mask), false);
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
    // Relative to a folder only while this thread lists it: the file is then
    // one of its listing's, in the very folder listed.
    const OpenFolder* const kept = KeptHere();
    const OpenFolder* const listing = kept && kept->Listing() ? kept : nullptr;
    FileDescriptor fd(listing && *name != '\0' && listing->Path() == folder
                          ? openat(dirfd(listing->Dir()), name, kFlags)
                          : open(systemPath.c_str(), kFlags));
    if (!fd) return nullptr;
    struct stat status;
    if (fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    return std::make_unique<PosixInputFile>(std::move(fd), status.st_size);
  }

  // The folder this thread kept open goes with its part of the search.
  void LeaveSearchThread() override { ReleaseFolderKeptHere(); }

  // A table of open files of its own: past a few threads, every open and
  // close on the process's one table waits on its lock. Where the system
  // refuses, the thread goes on with the shared table. Nothing this file
  // system opens ever passes from one thread to another, so either works.
  void EnterSearchThread() override {
#if !KORVANE_UNDER_THREAD_SANITIZER
    // ThreadSanitizer knows one table of descriptors for the process: the same
    // number in use on two tables would look to it like a race. Under it the
    // threads share the table, and it checks the rest.
    if (unshare(CLONE_FILES) == 0) {
      // The new table is a copy of the one the thread had: of the thread that
      // started it (a search thread, say, with the folder it lists open), or
      // of its own last search. A search thread uses only what it opens
      // itself, and it stays for later searches, so none of the copies may
      // stay open with it: all but the standard three go from this table.
      CloseAllButTheStandardThree();
    }
#endif
  }

 private:
  // The folder this thread keeps open, when it is one of this file system's.
  const OpenFolder* KeptHere() const {
    return keptFolder.owner == stamp_ ? keptFolder.folder.get() : nullptr;
  }
  void ReleaseFolderKeptHere() {
    if (KeptHere()) keptFolder = {};
  }

  static inline std::atomic<uint64_t> lastStamp{0};
  const uint64_t stamp_ = ++lastStamp;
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
