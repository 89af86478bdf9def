// Files held in memory, for tests of the scanner: reads return at most a
// given number of bytes, and a read can be made to fail at a given offset.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "engine/folders/FileSystem.h"

namespace korvane::test {

class MemoryFileSystem final : public FileSystem {
 public:
  struct File {
    std::string bytes;
    size_t failAt = std::string::npos;  // a read reaching this offset fails
  };

  void Add(const std::string& path, std::string bytes, size_t failAt = std::string::npos) {
    files_[path] = File{std::move(bytes), failAt};
  }
  void SetReadLimit(size_t limit) { readLimit_ = limit; }
  int OpenFiles() const { return openFiles_; }

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string&) override { return nullptr; }
  bool HasAttributes(const std::string& path) override { return files_.count(path) != 0; }
  // Files only: no folder to tell apart.
  std::optional<FolderIdentity> IdentifyFolder(const std::string&) override { return std::nullopt; }

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    const auto found = files_.find(path);
    if (found == files_.end()) return nullptr;
    return std::make_unique<Reader>(found->second, readLimit_, openFiles_);
  }

 private:
  class Reader final : public InputFile {
   public:
    Reader(const File& file, size_t limit, int& openFiles)
        : file_(file), limit_(limit), openFiles_(openFiles) {
      ++openFiles_;
    }
    ~Reader() override { --openFiles_; }

    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      const size_t wanted = std::min({capacity, limit_, file_.bytes.size() - offset_});
      if (file_.failAt != std::string::npos && offset_ + wanted >= file_.failAt && wanted > 0) {
        return -1;
      }
      std::memcpy(buffer, file_.bytes.data() + offset_, wanted);
      offset_ += wanted;
      return static_cast<std::ptrdiff_t>(wanted);
    }

   private:
    const File& file_;
    size_t limit_;
    int& openFiles_;
    size_t offset_ = 0;
  };

  std::map<std::string, File> files_;
  size_t readLimit_ = static_cast<size_t>(-1);
  int openFiles_ = 0;
};

}  // namespace korvane::test
