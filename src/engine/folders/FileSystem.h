// What the engine needs of the operating system's file services. Paths use the
// backslash as separator, as the program's users type them; each platform maps
// them to its own services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

// Attribute bits of a directory entry, as the file system reports them.
enum FileAttribute : uint32_t {
  kAttributeReadOnly = 0x01,
  kAttributeHidden = 0x02,
  kAttributeSystem = 0x04,
  kAttributeVolumeLabel = 0x08,
  kAttributeDirectory = 0x10,
  kAttributeArchive = 0x20,
  // A link or a junction: where it leads may be anywhere, a folder above it too.
  kAttributeReparsePoint = 0x400,
};

struct DirectoryEntry {
  std::string Name;  // the long name, never the 8.3 alias
  uint32_t Attributes = 0;
};

// An open directory enumeration; closed when destroyed.
class DirectoryEnumeration {
 public:
  virtual ~DirectoryEnumeration() = default;
  // The next entry in the file system's order. False when there is none left or
  // the enumeration failed part-way; both end the enumeration.
  virtual bool Next(DirectoryEntry& entry) = 0;
};

// A file open for reading; closed when destroyed.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `capacity` bytes. Returns the number read, 0 at the end of the
  // file, or -1 when the read failed.
  virtual std::ptrdiff_t Read(char* buffer, size_t capacity) = 0;
};

// Which folder a path reaches, whatever the path: the volume and the file's
// number on it (on POSIX the device and the inode). Two paths reach the same
// folder exactly when their identities are equal.
struct FolderIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const FolderIdentity&) const = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Entries of a folder whose names match the pattern's last component ("*" and
  // "?" wildcards, letter case ignored). Null when the enumeration cannot be
  // opened or finds nothing.
  virtual std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) = 0;
  // True when the file system reports attributes for the path.
  virtual bool HasAttributes(const std::string& path) = 0;
  // Opens an existing file for reading without denying others reading or writing
  // it. Null when it cannot be opened.
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path) = 0;
  // The identity of the folder the path reaches (through any links), or
  // nothing when the system cannot tell.
  virtual std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) = 0;
  // Called first on every thread that a search starts to work with this file
  // system, before that thread's first call: a file system may give each such
  // thread resources of its own (on Linux, a table of open files, so that
  // threads opening files never queue on one lock).
  virtual void EnterSearchThread() {}
  // Called last on such a thread, after its last call: the thread is kept
  // for later searches (KeptThreads), and nothing this file system holds for
  // it may stay open.
  virtual void LeaveSearchThread() {}
};

// A search thread's work with a file system, from EnterSearchThread to
// LeaveSearchThread.
class SearchThreadScope {
 public:
  explicit SearchThreadScope(FileSystem& fileSystem) : fileSystem_(fileSystem) {
    fileSystem_.EnterSearchThread();
  }
  ~SearchThreadScope() { fileSystem_.LeaveSearchThread(); }
  SearchThreadScope(const SearchThreadScope&) = delete;
  SearchThreadScope& operator=(const SearchThreadScope&) = delete;

 private:
  FileSystem& fileSystem_;
};

}  // namespace korvane
