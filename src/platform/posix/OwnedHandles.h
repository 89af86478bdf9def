// Owners of open files and folders: each closes its own when it goes, on
// every way out, an error or a failed allocation included.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace korvane {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Closes now; reports whether the system closed it without an error.
  bool Close() { return fd_ >= 0 && close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

struct CloseFolder {
  void operator()(DIR* dir) const { closedir(dir); }
};
using FolderHandle = std::unique_ptr<DIR, CloseFolder>;

}  // namespace korvane
