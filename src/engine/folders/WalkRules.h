// The walk's rules, for whoever lists a folder for it: which folders it
// enters and how each is listed. A folder is listed in two passes, its files
// with the mask and then "*.*" for its subfolders, each with an attribute
// filter; of the subfolders it enters those the walk enters
// (IsFolderTheWalkEnters) but for a link back to a folder on its way down:
// entered, that would lead the walk round in a circle for as long as the
// system accepts the path.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/folders/FileSystem.h"
#include "engine/folders/FolderListing.h"

namespace korvane {

// Entries sharing a bit with these are skipped by a pass of a folder's
// listing: hidden, system, volume label, directory, less the attributes the
// pass asks for (the file pass nothing, the subfolder pass directories).
constexpr uint32_t kFilterableAttributes =
    kAttributeHidden | kAttributeSystem | kAttributeVolumeLabel | kAttributeDirectory;
constexpr uint32_t kFilePassExcludes = kFilterableAttributes;
constexpr uint32_t kSubfolderPassExcludes = kFilterableAttributes & ~kAttributeDirectory;

// The patterns of a folder's two passes; `folder` ends in a backslash.
inline std::string FilePassPattern(const std::string& folder, const std::string& mask) {
  return folder + mask;
}
inline std::string SubfolderPassPattern(const std::string& folder) {
  return folder + "*.*";
}

// True for an entry of a folder's listing that the walk enters: a folder,
// neither hidden, system nor a volume label, whose name does not start with
// a dot (but for a link back to a folder on its way down).
bool IsFolderTheWalkEnters(const DirectoryEntry& entry);

// A folder the walk enters, and the way down to it: the folder it was
// entered from, and so on up to the start.
class EnteredFolder {
 public:
  EnteredFolder(std::string path, const EnteredFolder* parent, bool belowALink)
      : Path(std::move(path)), Parent(parent), BelowALink(belowALink) {}
  EnteredFolder(const EnteredFolder&) = delete;
  EnteredFolder& operator=(const EnteredFolder&) = delete;

  const std::string Path;  // ends in a backslash
  const EnteredFolder* const Parent;
  const bool BelowALink;  // reached through a link or a junction, here or above

  // The folder's identity, asked of `fileSystem` only when first needed, and
  // once: thrown again where the system raised an error.
  std::optional<FolderIdentity> Identity(FileSystem& fileSystem) const;

 private:
  mutable std::once_flag taken_;
  mutable IdentityAnswer identity_;
};

// A subfolder the walk enters.
struct Subfolder {
  std::string Path;
  bool BelowALink = false;
};

// The subfolder `entry` of `parent`'s subfolder pass names, when the walk
// enters it. Identities are asked of `fileSystem` only below a link: every
// circle passes through one, so a plain tree costs no call here; its errors
// are thrown.
std::optional<Subfolder> SubfolderEntered(FileSystem& fileSystem, const EnteredFolder& parent,
                                          const DirectoryEntry& entry);

}  // namespace korvane
