#include "engine/folders/FolderWalk.h"

#include <memory>
#include <optional>
#include <vector>

namespace korvane {
namespace {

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

// One folder of the walk whose subfolder pass is in progress.
struct SubfolderPass {
  std::string Folder;
  FilteredEnumeration Entries;
  // Reached through a link or a junction, here or above.
  bool BelowALink = false;
  DirectoryEntry Current;
  bool CurrentVisited = false;
  // Asked of the system only when needed, once.
  bool IdentityTaken = false;
  std::optional<FolderIdentity> Identity;
};

using WayDown = std::vector<std::unique_ptr<SubfolderPass>>;

// True when the folder at `path` is one on the walk's way down: entered, it
// would lead the walk round in a circle for as long as the system accepts the
// path.
bool IsOnTheWayDown(FileSystem& fileSystem, WayDown& wayDown, const std::string& path) {
  const std::optional<FolderIdentity> target = fileSystem.IdentifyFolder(path);
  if (!target) return false;
  for (auto level = wayDown.rbegin(); level != wayDown.rend(); ++level) {
    SubfolderPass& pass = **level;
    if (!pass.IdentityTaken) {
      pass.Identity = fileSystem.IdentifyFolder(pass.Folder);
      pass.IdentityTaken = true;
    }
    if (pass.Identity == target) return true;
  }
  return false;
}

}  // namespace

bool IsFolderTheWalkEnters(const DirectoryEntry& entry) {
  return (entry.Attributes & kSubfolderPassExcludes) == 0 &&
         (entry.Attributes & kAttributeDirectory) != 0 && !entry.Name.empty() &&
         entry.Name[0] != '.';
}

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
  // They are the folders on its way down: the one being listed and those above.
  WayDown levels;

  auto enter = [&](const std::string& path, bool belowALink) {
    visitor_.EnteringFolder();
    ScanFiles(path, mask);
    if (!includeSubfolders_) return;
    auto pass = std::make_unique<SubfolderPass>(
        SubfolderPass{path, FilteredEnumeration(fileSystem_, path + "*.*", kSubfolderPassExcludes),
                      belowALink, DirectoryEntry{}, false, false, std::nullopt});
    if (pass->Entries.Next(pass->Current)) levels.push_back(std::move(pass));
  };

  enter(folder, false);
  while (!levels.empty()) {
    SubfolderPass& level = *levels.back();
    if (!level.CurrentVisited) {
      level.CurrentVisited = true;
      if (IsFolderTheWalkEnters(level.Current)) {
        // Every circle passes through a link: a folder below none is no
        // folder on the way down, and a plain tree costs no call here. Below
        // a link any folder may be one (a link to a folder above the start,
        // from where plain folders lead down to the start again).
        const bool throughALink =
            level.BelowALink || (level.Current.Attributes & kAttributeReparsePoint) != 0;
        const std::string path = level.Folder + level.Current.Name + '\\';
        if (!throughALink || !IsOnTheWayDown(fileSystem_, levels, path)) {
          enter(path, throughALink);
          continue;
        }
      }
    }
    const bool more = level.Entries.Next(level.Current);
    level.CurrentVisited = false;
    if (!more) levels.pop_back();
  }
}

}  // namespace korvane
