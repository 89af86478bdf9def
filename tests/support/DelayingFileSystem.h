// Any file system behind a wrapper that waits a fixed time before every
// listing, open and read, as a network folder or a cold disk does: what a
// search gains there comes from calls in flight at once, not from processors.
// Safe to use from the search's threads.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/folders/FileSystem.h"

namespace korvane::test {

class DelayingFileSystem final : public FileSystem {
 public:
  DelayingFileSystem(FileSystem& inner, std::chrono::microseconds delay)
      : inner_(inner), delay_(delay) {}

  // The most calls that were waiting at the same time.
  int MostCallsAtOnce() const { return mostAtOnce_.load(); }

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    Wait();
    return inner_.Enumerate(pattern);
  }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    return inner_.IdentifyFolder(folder);
  }
  bool HasAttributes(const std::string& path) override { return inner_.HasAttributes(path); }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    Wait();
    auto inner = inner_.OpenForReading(path);
    if (!inner) return nullptr;
    return std::make_unique<File>(*this, std::move(inner));
  }

 private:
  struct File final : InputFile {
    File(DelayingFileSystem& owner, std::unique_ptr<InputFile> inner)
        : owner(owner), inner(std::move(inner)) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      owner.Wait();
      return inner->Read(buffer, capacity);
    }
    DelayingFileSystem& owner;
    std::unique_ptr<InputFile> inner;
  };

  void Wait() {
    const int now = ++atOnce_;
    int most = mostAtOnce_.load();
    while (now > most && !mostAtOnce_.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(delay_);
    --atOnce_;
  }

  FileSystem& inner_;
  const std::chrono::microseconds delay_;
  std::atomic<int> atOnce_{0};
  std::atomic<int> mostAtOnce_{0};
};

}  // namespace korvane::test
