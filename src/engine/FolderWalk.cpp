#include "FolderWalk.h"

#include <memory>
#include <vector>

namespace korvane {
namespace {

// Entries sharing a bit with these are skipped: hidden, system, volume label,
// directory, less the attributes a pass asks for.
constexpr uint32_t kFilterableAttributes =
    kAttributeHidden | kAttributeSystem | kAttributeVolumeLabel | kAttributeDirectory;
constexpr uint32_t kFilePassExcludes = kFilterableAttributes;
constexpr uint32_t kSubfolderPassExcludes = kFilterableAttributes & ~kAttributeDirectory;

// An enumeration that delivers only the entries passing an attribute filter.
class FilteredEnumeration {
 public:
  FilteredEnumeration(FileSystem& fileSystem, const std::string& pattern, uint32_t excluded)
      : enumeration_(fileSystem.Enumerate(pattern)), excluded_(excluded) {}

  bool Next(DirectoryEntry& entry) {
    while (enumeration_ && enumeration_->Next(entry)) {
      if ((entry.Attributes & excluded_) == 0) return true;
    }
    return false;
  }

 private:
  std::unique_ptr<DirectoryEnumeration> enumeration_;
  uint32_t excluded_;
};

bool IsEnterableFolder(const DirectoryEntry& entry) {
  return (entry.Attributes & kAttributeDirectory) != 0 && !entry.Name.empty() &&
         entry.Name[0] != '.';
}

// One folder of the walk whose subfolder pass is in progress.
struct SubfolderPass {
  std::string Folder;
  FilteredEnumeration Entries;
  DirectoryEntry Current;
  bool CurrentVisited = false;
};

}  // namespace

void FolderWalk::ScanFiles(const std::string& folder, const std::string& mask) {
  FilteredEnumeration files(fileSystem_, folder + mask, kFilePassExcludes);
  DirectoryEntry entry;
  // One path buffer for the whole walk: a file's path costs no allocation
  // once the buffer has grown to the longest.
  while (files.Next(entry)) {
    filePath_.assign(folder);
    filePath_ += entry.Name;
    visitor_.SearchFile(filePath_);
  }
}

void FolderWalk::Walk(const std::string& folder, const std::string& mask) {
  // The levels live on the heap, not the call stack: the depth of a tree is
  // bounded only by the length of its paths.
  std::vector<std::unique_ptr<SubfolderPass>> levels;

  auto enter = [&](const std::string& path) {
    ScanFiles(path, mask);
    if (!includeSubfolders_) return;
    auto pass = std::make_unique<SubfolderPass>(
        SubfolderPass{path, FilteredEnumeration(fileSystem_, path + "*.*", kSubfolderPassExcludes),
                      DirectoryEntry{}, false});
    if (pass->Entries.Next(pass->Current)) levels.push_back(std::move(pass));
  };

  enter(folder);
  while (!levels.empty()) {
    SubfolderPass& level = *levels.back();
    if (!level.CurrentVisited) {
      level.CurrentVisited = true;
      if (IsEnterableFolder(level.Current)) {
        enter(level.Folder + level.Current.Name + '\\');
        continue;
      }
    }
    const bool more = level.Entries.Next(level.Current);
    level.CurrentVisited = false;
    visitor_.AfterSubfolderEntry();
    if (!more) levels.pop_back();
  }
}

}  // namespace korvane
