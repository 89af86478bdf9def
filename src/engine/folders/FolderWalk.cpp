#include "engine/folders/FolderWalk.h"

#include <memory>
#include <vector>

namespace korvane {

void WalkFolders(ListingSource& listings, bool includeSubfolders, WalkVisitor& visitor) {
  // One path buffer for the whole walk: a file's path costs no allocation
  // once the buffer has grown to the longest.
  std::string filePath;
  DirectoryEntry entry;
  // The subfolder passes of the folders on the way down, deepest last. They
  // live on the heap, not the call stack: the depth of a tree is bounded only
  // by the length of its paths.
  std::vector<std::unique_ptr<SubfolderPass>> levels;

  auto enter = [&](EnteredFolder& folder) {
    visitor.EnteringFolder();
    if (const std::unique_ptr<DirectoryEnumeration> files = listings.Files(folder)) {
      while (files->Next(entry)) {
        filePath.assign(folder.Path);
        filePath += entry.Name;
        visitor.SearchFile(filePath);
      }
    }
    if (!includeSubfolders) return;
    if (std::unique_ptr<SubfolderPass> subfolders = listings.Subfolders(folder)) {
      levels.push_back(std::move(subfolders));
    }
  };

  enter(listings.Start());
  while (!levels.empty()) {
    if (EnteredFolder* next = levels.back()->Next()) {
      enter(*next);
    } else {
      levels.pop_back();
    }
  }
}

}  // namespace korvane
