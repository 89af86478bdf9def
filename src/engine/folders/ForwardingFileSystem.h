// File systems, listings and files that pass every call on to another: a
// wrapper derives from them and overrides only what it changes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/folders/FileSystem.h"

namespace korvane {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    return inner_.Enumerate(pattern);
  }
  bool HasAttributes(const std::string& path) override { return inner_.HasAttributes(path); }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    return inner_.OpenForReading(path);
  }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    return inner_.IdentifyFolder(folder);
  }
  void EnterSearchThread() override { inner_.EnterSearchThread(); }
  void LeaveSearchThread() override { inner_.LeaveSearchThread(); }

 protected:
  FileSystem& Inner() const { return inner_; }

 private:
  FileSystem& inner_;
};

class ForwardingEnumeration : public DirectoryEnumeration {
 public:
  explicit ForwardingEnumeration(std::unique_ptr<DirectoryEnumeration> inner)
      : inner_(std::move(inner)) {}
  bool Next(DirectoryEntry& entry) override { return inner_->Next(entry); }

 private:
  std::unique_ptr<DirectoryEnumeration> inner_;
};

class ForwardingFile : public InputFile {
 public:
  explicit ForwardingFile(std::unique_ptr<InputFile> inner) : inner_(std::move(inner)) {}
  std::ptrdiff_t Read(char* buffer, size_t capacity) override {
    return inner_->Read(buffer, capacity);
  }

 private:
  std::unique_ptr<InputFile> inner_;
};

// `inner` inside a `Wrapper` made with `inner` and `args`, or null when
// `inner` is: the open or the listing failed.
template <typename Wrapper, typename Inner, typename... Args>
std::unique_ptr<Inner> WrapOpened(std::unique_ptr<Inner> inner, Args&&... args) {
  if (!inner) return nullptr;
  return std::make_unique<Wrapper>(std::move(inner), std::forward<Args>(args)...);
}

}  // namespace korvane
