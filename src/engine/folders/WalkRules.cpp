#include "engine/folders/WalkRules.h"

namespace korvane {
namespace {

// True when the folder `target` names is one on the way down from `parent`
// up to the start.
bool IsOnTheWayDown(FileSystem& fileSystem, const EnteredFolder& parent,
                    const std::optional<FolderIdentity>& target) {
  if (!target) return false;
  for (const EnteredFolder* level = &parent; level; level = level->Parent) {
    if (level->Identity(fileSystem) == target) return true;
  }
  return false;
}

}  // namespace

bool IsFolderTheWalkEnters(const DirectoryEntry& entry) {
  return (entry.Attributes & kSubfolderPassExcludes) == 0 &&
         (entry.Attributes & kAttributeDirectory) != 0 && !entry.Name.empty() &&
         entry.Name[0] != '.';
}

std::optional<FolderIdentity> EnteredFolder::Identity(FileSystem& fileSystem) const {
  std::call_once(taken_, [&] { identity_ = IdentityAnswer::Ask(fileSystem, Path); });
  return identity_.Get();
}

std::optional<Subfolder> SubfolderEntered(FileSystem& fileSystem, const EnteredFolder& parent,
                                          const DirectoryEntry& entry) {
  if (!IsFolderTheWalkEnters(entry)) return std::nullopt;
  // Below a link any folder may be one on the way down (a link to a folder
  // above the start, from where plain folders lead down to the start again).
  const bool throughALink = parent.BelowALink || (entry.Attributes & kAttributeReparsePoint) != 0;
  std::string path = parent.Path + entry.Name + '\\';
  if (throughALink && IsOnTheWayDown(fileSystem, parent, fileSystem.IdentifyFolder(path))) {
    return std::nullopt;
  }
  return Subfolder{std::move(path), throughALink};
}

}  // namespace korvane
