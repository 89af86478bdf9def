// Walks a folder, and optionally every folder below it, depth-first, handing
// each file whose name matches the mask to a visitor. A link or a junction to
// a folder on the way down (the same folder, whatever the path) is not
// entered: the walk always ends.
#pragma once

#include <cstdint>
#include <string>

#include "engine/folders/FileSystem.h"

namespace korvane {

// Entries sharing a bit with these are skipped by a pass of a folder's
// listing: hidden, system, volume label, directory, less the attributes the
// pass asks for (the file pass nothing, the subfolder pass directories).
constexpr uint32_t kFilterableAttributes =
    kAttributeHidden | kAttributeSystem | kAttributeVolumeLabel | kAttributeDirectory;
constexpr uint32_t kFilePassExcludes = kFilterableAttributes;
constexpr uint32_t kSubfolderPassExcludes = kFilterableAttributes & ~kAttributeDirectory;

// True for an entry of a folder's listing that the walk enters: a folder,
// neither hidden, system nor a volume label, whose name does not start with
// a dot (but for a link back to a folder on its way down).
bool IsFolderTheWalkEnters(const DirectoryEntry& entry);

class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  // A file to scan: the folder as passed in, followed by the entry's name.
  virtual void SearchFile(const std::string& path) = 0;
  // Called as the walk enters a folder (the start folder first), before it
  // lists it.
  virtual void EnteringFolder() {}
};

class FolderWalk {
 public:
  FolderWalk(FileSystem& fileSystem, bool includeSubfolders, WalkVisitor& visitor)
      : fileSystem_(fileSystem), includeSubfolders_(includeSubfolders), visitor_(visitor) {}

  // `folder` ends in a backslash. Errors thrown by the visitor end the walk and
  // pass through; every enumeration still open is closed on the way out.
  void Walk(const std::string& folder, const std::string& mask);

 private:
  void ScanFiles(const std::string& folder, const std::string& mask);

  FileSystem& fileSystem_;
  const bool includeSubfolders_;
  WalkVisitor& visitor_;
  std::string filePath_;
};

}  // namespace korvane
