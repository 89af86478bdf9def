/*
 * Wraps each listing and file opened through the inner file system in an object that asks its
 * owner for the stop state before every call, so one request reaches listings and reads already
 * under way. The wrappers hold a plain reference to the StoppableFileSystem that made them, which
 * must therefore outlive them.
 */
#include "engine/search/StoppableFileSystem.h"

namespace korvane {
namespace {

class StoppableEnumeration final : public ForwardingEnumeration {
 public:
  StoppableEnumeration(std::unique_ptr<DirectoryEnumeration> inner,
                       const StoppableFileSystem& owner)
      : ForwardingEnumeration(std::move(inner)), owner_(owner) {}
  bool Next(DirectoryEntry& entry) override {
    // Once stopped, this gives the same false as a folder with no entries left; only the stop
    // request tells the two apart.
    return !owner_.Stopped() && ForwardingEnumeration::Next(entry);
  }

 private:
  const StoppableFileSystem& owner_;
};

class StoppableFile final : public ForwardingFile {
 public:
  StoppableFile(std::unique_ptr<InputFile> inner, const StoppableFileSystem& owner)
      : ForwardingFile(std::move(inner)), owner_(owner) {}
  // A stopped file reads as a failed read, not as its end: the unfinished
  // piece is dropped rather than reported cut short.
  std::ptrdiff_t Read(char* buffer, size_t capacity) override {
    return owner_.Stopped() ? -1 : ForwardingFile::Read(buffer, capacity);
  }

 private:
  const StoppableFileSystem& owner_;
};

}  // namespace

std::unique_ptr<DirectoryEnumeration> StoppableFileSystem::Enumerate(const std::string& pattern) {
  // The same null that a folder which cannot be opened gives.
  if (Stopped()) return nullptr;
  return WrapOpened<StoppableEnumeration>(Inner().Enumerate(pattern), *this);
}

std::unique_ptr<InputFile> StoppableFileSystem::OpenForReading(const std::string& path) {
  if (Stopped()) return nullptr;
  return WrapOpened<StoppableFile>(Inner().OpenForReading(path), *this);
}

}  // namespace korvane
