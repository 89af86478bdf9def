// Any file system behind one lock held through every listing step, open and
// read, each of which also waits a while: a file server that answers one call
// at a time, as Wine's does. More files in flight there only queue.
// Safe to use from the search's threads.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/folders/FileSystem.h"

namespace korvane::test {

class SerialisingFileSystem final : public FileSystem {
 public:
  SerialisingFileSystem(FileSystem& inner, std::chrono::microseconds call)
      : inner_(inner), call_(call) {}

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Serve();
    auto inner = inner_.Enumerate(pattern);
    if (!inner) return nullptr;
    return std::make_unique<Enumeration>(*this, std::move(inner));
  }
  bool HasAttributes(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Serve();
    return inner_.HasAttributes(path);
  }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Serve();
    return inner_.IdentifyFolder(folder);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    Serve();
    auto inner = inner_.OpenForReading(path);
    if (!inner) return nullptr;
    return std::make_unique<File>(*this, std::move(inner));
  }

 private:
  struct Enumeration final : DirectoryEnumeration {
    Enumeration(SerialisingFileSystem& owner, std::unique_ptr<DirectoryEnumeration> inner)
        : owner(owner), inner(std::move(inner)) {}
    bool Next(DirectoryEntry& entry) override {
      std::lock_guard<std::mutex> lock(owner.mutex_);
      owner.Serve();
      return inner->Next(entry);
    }
    SerialisingFileSystem& owner;
    std::unique_ptr<DirectoryEnumeration> inner;
  };
  struct File final : InputFile {
    File(SerialisingFileSystem& owner, std::unique_ptr<InputFile> inner)
        : owner(owner), inner(std::move(inner)) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      std::lock_guard<std::mutex> lock(owner.mutex_);
      owner.Serve();
      return inner->Read(buffer, capacity);
    }
    SerialisingFileSystem& owner;
    std::unique_ptr<InputFile> inner;
  };

  void Serve() const { std::this_thread::sleep_for(call_); }

  FileSystem& inner_;
  const std::chrono::microseconds call_;
  std::mutex mutex_;
};

}  // namespace korvane::test
