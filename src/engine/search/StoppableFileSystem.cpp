#include "engine/search/StoppableFileSystem.h"

namespace korvane {
namespace {

class StoppableEnumeration final : public DirectoryEnumeration {
 public:
  StoppableEnumeration(std::unique_ptr<DirectoryEnumeration> inner,
                       const StoppableFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  bool Next(DirectoryEntry& entry) override { return !owner_.Stopped() && inner_->Next(entry); }

 private:
  std::unique_ptr<DirectoryEnumeration> inner_;
  const StoppableFileSystem& owner_;
};

class StoppableFile final : public InputFile {
 public:
  StoppableFile(std::unique_ptr<InputFile> inner, const StoppableFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  // A stopped file reads as a failed read, not as its end: the unfinished
  // piece is dropped rather than reported cut short.
  std::ptrdiff_t Read(char* buffer, size_t capacity) override {
    return owner_.Stopped() ? -1 : inner_->Read(buffer, capacity);
  }

 private:
  std::unique_ptr<InputFile> inner_;
  const StoppableFileSystem& owner_;
};

}  // namespace

std::unique_ptr<DirectoryEnumeration> StoppableFileSystem::Enumerate(const std::string& pattern) {
  if (Stopped()) return nullptr;
  auto inner = inner_.Enumerate(pattern);
  if (!inner) return nullptr;
  return std::make_unique<StoppableEnumeration>(std::move(inner), *this);
}

std::unique_ptr<InputFile> StoppableFileSystem::OpenForReading(const std::string& path) {
  if (Stopped()) return nullptr;
  auto inner = inner_.OpenForReading(path);
  if (!inner) return nullptr;
  return std::make_unique<StoppableFile>(std::move(inner), *this);
}

}  // namespace korvane
