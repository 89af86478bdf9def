// Linux and other POSIX systems: paths are handed to the system with every
// backslash turned into a slash; the code page has no double-byte characters
// and only A-Z change case. Only regular files are read, so that a pipe or a
// device in a searched folder can never block the walk.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

class PosixEnumeration final : public DirectoryEnumeration {
 public:
  PosixEnumeration(DIR* dir, std::string mask) : dir_(dir), mask_(std::move(mask)) {}
  ~PosixEnumeration() override { closedir(dir_); }

  bool Next(DirectoryEntry& entry) override {
    while (const dirent* found = readdir(dir_)) {
      if (!WildcardMatch(mask_, found->d_name)) continue;
      entry.Name = found->d_name;
      entry.Attributes = IsDirectory(*found) ? kAttributeDirectory : kAttributeArchive;
      return true;
    }
    return false;
  }

 private:
  bool IsDirectory(const dirent& found) const {
    if (found.d_type == DT_DIR) return true;
    if (found.d_type != DT_LNK && found.d_type != DT_UNKNOWN) return false;
    struct stat status;  // follows links, as the walk enters linked folders
    return fstatat(dirfd(dir_), found.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
  }

  DIR* dir_;
  std::string mask_;
};

class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { close(fd_); }

  std::ptrdiff_t Read(char* buffer, size_t capacity) override {
    for (;;) {
      const ssize_t got = read(fd_, buffer, capacity);
      if (got >= 0 || errno != EINTR) return got;
    }
  }

 private:
  int fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    const std::string path = ToSystemPath(pattern);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return nullptr;
    return std::make_unique<PosixEnumeration>(dir, path.substr(slash + 1));
  }

  bool HasAttributes(const std::string& path) override {
    struct stat status;
    return stat(ToSystemPath(path).c_str(), &status) == 0;
  }

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    const int fd = open(ToSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd);
  }
};

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() { return std::make_unique<PosixFileSystem>(); }

std::string CurrentDirectory() {
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

const CodePage& AnsiCodePage() {
  static const CodePage codePage;
  return codePage;
}

const CaseFolding& AnsiCaseFolding() {
  static const CaseFolding folding = CaseFolding::AsciiLetters();
  return folding;
}

}  // namespace korvane
