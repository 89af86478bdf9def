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

#include "engine/folders/FileSystem.h"

namespace korvane::test {

class CountingFileSystem final : public FileSystem {
 public:
  explicit CountingFileSystem(FileSystem& inner) : inner_(inner) {}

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
    auto inner = inner_.Enumerate(pattern);
    if (!inner) return nullptr;
    return std::make_unique<Enumeration>(*this, std::move(inner));
  }
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    return inner_.IdentifyFolder(folder);
  }
  bool HasAttributes(const std::string& path) override { return inner_.HasAttributes(path); }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    const int begun = ++opensBegun;
    if (onOpen) onOpen(begun);
    if (failing.count(path)) throw std::runtime_error("cannot open " + path);
    if (locked.count(path)) return nullptr;
    auto inner = inner_.OpenForReading(path);
    if (!inner) return nullptr;
    ++filesOpened;
    return std::make_unique<File>(*this, std::move(inner));
  }

 private:
  struct Enumeration final : DirectoryEnumeration {
    Enumeration(CountingFileSystem& owner, std::unique_ptr<DirectoryEnumeration> inner)
        : owner(owner), inner(std::move(inner)) {
      ++owner.openEnumerations;
    }
    ~Enumeration() override { --owner.openEnumerations; }
    bool Next(DirectoryEntry& entry) override {
      if (!inner->Next(entry)) return false;
      if (auto action = owner.onDelivered.find(entry.Name); action != owner.onDelivered.end()) {
        action->second();
      }
      return true;
    }
    CountingFileSystem& owner;
    std::unique_ptr<DirectoryEnumeration> inner;
  };
  struct File final : InputFile {
    File(CountingFileSystem& owner, std::unique_ptr<InputFile> inner)
        : owner(owner), inner(std::move(inner)) {
      ++owner.openFiles;
    }
    ~File() override { --owner.openFiles; }
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      return inner->Read(buffer, capacity);
    }
    CountingFileSystem& owner;
    std::unique_ptr<InputFile> inner;
  };

  FileSystem& inner_;
};

}  // namespace korvane::test
