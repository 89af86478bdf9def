/*
 * Serves the walk straight from the file system: a pass opens one enumeration and moves it on only
 * as the walk asks for more. Both passes go through the same attribute filter, and the subfolder
 * pass then puts what is left to the walk's rules. A subfolder pass keeps references to the file
 * system and to the folder it lists, so both must outlive it.
 */
#include <optional>
#include <utility>

#include "engine/folders/ListingSource.h"

namespace korvane {
namespace {

// The entries of an enumeration that pass an attribute filter.
class Filtered final : public DirectoryEnumeration {
 public:
  Filtered(std::unique_ptr<DirectoryEnumeration> entries, uint32_t excluded)
      : entries_(std::move(entries)), excluded_(excluded) {}

  bool Next(DirectoryEntry& entry) override {
    while (entries_->Next(entry)) {
      if ((entry.Attributes & excluded_) == 0) return true;
    }
    return false;
  }

 private:
  const std::unique_ptr<DirectoryEnumeration> entries_;
  const uint32_t excluded_;
};

class OnDemandSubfolders final : public SubfolderPass {
 public:
  OnDemandSubfolders(FileSystem& fileSystem, EnteredFolder& folder,
                     std::unique_ptr<DirectoryEnumeration> entries)
      : fileSystem_(fileSystem), folder_(folder), entries_(std::move(entries)) {}

  EnteredFolder* Next() override {
    while (entries_->Next(entry_)) {
      std::optional<Subfolder> entered = SubfolderEntered(fileSystem_, folder_, entry_);
      if (!entered) continue;
      // Building the new folder in place destroys the one given before, so passes below that one
      // must be over by now: their folders point to it as their parent. `folder_` becomes the
      // parent here, which is the chain the check for circles climbs.
      current_.emplace(std::move(entered->Path), &folder_, entered->BelowALink);
      return &*current_;
    }
    return nullptr;
  }

 private:
  FileSystem& fileSystem_;
  EnteredFolder& folder_;
  const std::unique_ptr<DirectoryEnumeration> entries_;
  DirectoryEntry entry_;
  std::optional<EnteredFolder> current_;  // the subfolder being walked
};

}  // namespace

std::unique_ptr<DirectoryEnumeration> ListedOnDemand::Files(EnteredFolder& folder) {
  std::unique_ptr<DirectoryEnumeration> entries =
      fileSystem_.Enumerate(FilePassPattern(folder.Path, mask_));
  if (!entries) return nullptr;
  return std::make_unique<Filtered>(std::move(entries), kFilePassExcludes);
}

std::unique_ptr<SubfolderPass> ListedOnDemand::Subfolders(EnteredFolder& folder) {
  std::unique_ptr<DirectoryEnumeration> entries =
      fileSystem_.Enumerate(SubfolderPassPattern(folder.Path));
  if (!entries) return nullptr;
  return std::make_unique<OnDemandSubfolders>(
      fileSystem_, folder, std::make_unique<Filtered>(std::move(entries), kSubfolderPassExcludes));
}

}  // namespace korvane
