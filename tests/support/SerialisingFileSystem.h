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

#include "engine/folders/ForwardingFileSystem.h"

namespace korvane::test {

class SerialisingFileSystem final : public ForwardingFileSystem {
 public:
  SerialisingFileSystem(FileSystem& inner, std::chrono::microseconds call)
      : ForwardingFileSystem(inner), call_(call) {}

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    const auto served = Serve();
    return WrapOpened<Enumeration>(Inner().Enumerate(pattern), *this);
  }
  bool HasAttributes(const std::string& path) override {
    const auto served = Serve();
    return Inner().HasAttributes(path);
  }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    const auto served = Serve();
    return Inner().IdentifyFolder(folder);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    const auto served = Serve();
    return WrapOpened<File>(Inner().OpenForReading(path), *this);
  }

 private:
  struct Enumeration final : ForwardingEnumeration {
    Enumeration(std::unique_ptr<DirectoryEnumeration> inner, SerialisingFileSystem& owner)
        : ForwardingEnumeration(std::move(inner)), owner(owner) {}
    bool Next(DirectoryEntry& entry) override {
      const auto served = owner.Serve();
      return ForwardingEnumeration::Next(entry);
    }
    SerialisingFileSystem& owner;
  };
  struct File final : ForwardingFile {
    File(std::unique_ptr<InputFile> inner, SerialisingFileSystem& owner)
        : ForwardingFile(std::move(inner)), owner(owner) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      const auto served = owner.Serve();
      return ForwardingFile::Read(buffer, capacity);
    }
    SerialisingFileSystem& owner;
  };

  // Takes the server's one lock and spends a call's time holding it; the
  // caller holds the lock through its own call.
  std::unique_lock<std::mutex> Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::this_thread::sleep_for(call_);
    return lock;
  }

  const std::chrono::microseconds call_;
  std::mutex mutex_;
};

}  // namespace korvane::test
