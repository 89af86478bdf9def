// Any file system behind a wrapper that waits a fixed time before every
// listing, open and read, as a network folder or a cold disk does: what a
// search gains there comes from calls in flight at once, not from processors.
// The command line's --delay and the tests of slow file systems use it; the
// program does not. Safe to use from the search's threads.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/folders/ForwardingFileSystem.h"

namespace korvane {

class DelayingFileSystem final : public ForwardingFileSystem {
 public:
  DelayingFileSystem(FileSystem& inner, std::chrono::microseconds delay)
      : ForwardingFileSystem(inner), delay_(delay) {}

  // The most calls that were waiting at the same time.
  int MostCallsAtOnce() const { return mostAtOnce_.load(); }

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    Wait();
    return Inner().Enumerate(pattern);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    Wait();
    return WrapOpened<File>(Inner().OpenForReading(path), *this);
  }

 private:
  struct File final : ForwardingFile {
    File(std::unique_ptr<InputFile> inner, DelayingFileSystem& owner)
        : ForwardingFile(std::move(inner)), owner(owner) {}
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      owner.Wait();
      return ForwardingFile::Read(buffer, capacity);
    }
    DelayingFileSystem& owner;
  };

  void Wait() {
    const int now = ++atOnce_;
    int most = mostAtOnce_.load();
    while (now > most && !mostAtOnce_.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(delay_);
    --atOnce_;
  }

  const std::chrono::microseconds delay_;
  std::atomic<int> atOnce_{0};
  std::atomic<int> mostAtOnce_{0};
};

}  // namespace korvane
