// The real file system (or any other) behind a wrapper that counts what is
// open, and can refuse files as if another program held them locked, remove
// files the moment the enumeration names them, or fail with an error. Safe to
// use from the search's threads.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/folders/ForwardingFileSystem.h"

namespace korvane::test {

class CountingFileSystem final : public ForwardingFileSystem {
 public:
  explicit CountingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // Set up before the search starts; read only while it runs.
  std::set<std::string> locked;                              // paths that cannot be opened
  std::set<std::string> failing;                             // paths whose opening throws
  std::set<std::string> failingFolders;                      // patterns whose listing throws
  std::map<std::string, std::function<void()>> onDelivered;  // by entry name, on the walker
  // At the start of every open, with the number of opens begun so far (this
  // one included), on the opening thread.
  std::function<void(int)> onOpen;

  std::atomic<int> openEnumerations{0};
  std::atomic<int> openFiles{0};
  std::atomic<int> filesOpened{0};
  std::atomic<int> opensBegun{0};  // every open asked for, whether it succeeds or not

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    if (failingFolders.count(pattern)) throw std::runtime_error("cannot list " + pattern);
    return WrapOpened<Enumeration>(Inner().Enumerate(pattern), *this);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    const int begun = ++opensBegun;
    if (onOpen) onOpen(begun);
    if (failing.count(path)) throw std::runtime_error("cannot open " + path);
    if (locked.count(path)) return nullptr;
    auto file = WrapOpened<File>(Inner().OpenForReading(path), *this);
    if (file) ++filesOpened;
    return file;
  }

 private:
  struct Enumeration final : ForwardingEnumeration {
    Enumeration(std::unique_ptr<DirectoryEnumeration> inner, CountingFileSystem& owner)
        : ForwardingEnumeration(std::move(inner)), owner(owner) {
      ++owner.openEnumerations;
    }
    ~Enumeration() override { --owner.openEnumerations; }
    bool Next(DirectoryEntry& entry) override {
      if (!ForwardingEnumeration::Next(entry)) return false;
      if (auto action = owner.onDelivered.find(entry.Name); action != owner.onDelivered.end()) {
        action->second();
      }
      return true;
    }
    CountingFileSystem& owner;
  };
  struct File final : ForwardingFile {
    File(std::unique_ptr<InputFile> inner, CountingFileSystem& owner)
        : ForwardingFile(std::move(inner)), owner(owner) {
      ++owner.openFiles;
    }
    ~File() override { --owner.openFiles; }
    CountingFileSystem& owner;
  };
};

}  // namespace korvane::test
