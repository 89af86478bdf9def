// Walks a folder, and optionally every folder below it, depth-first, handing
// each file whose name matches the mask to a visitor. A link or a junction to
// a folder on the way down (the same folder, whatever the path) is not
// entered: the walk always ends. Which folders it enters, in what order and
// how each is listed are the walk's rules (WalkRules.h); the listings come
// from a ListingSource.
#pragma once

#include <string>

#include "engine/folders/FileSystem.h"
#include "engine/folders/ListingSource.h"

namespace korvane {

class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  // A file to scan: the folder as passed in, followed by the entry's name.
  virtual void SearchFile(const std::string& path) = 0;
  // Called as the walk enters a folder (the start folder first), before it
  // lists it.
  virtual void EnteringFolder() {}
};

// The walk of the folders `listings` gives, from its start. Errors thrown by
// the listings or the visitor end the walk and pass through; every pass still
// open is closed on the way out.
void WalkFolders(ListingSource& listings, bool includeSubfolders, WalkVisitor& visitor);

// The walk with each folder listed as it is reached.
class FolderWalk {
 public:
  FolderWalk(FileSystem& fileSystem, bool includeSubfolders, WalkVisitor& visitor)
      : fileSystem_(fileSystem), includeSubfolders_(includeSubfolders), visitor_(visitor) {}

  // `folder` ends in a backslash.
  void Walk(const std::string& folder, const std::string& mask) {
    ListedOnDemand listings(fileSystem_, folder, mask);
    WalkFolders(listings, includeSubfolders_, visitor_);
  }

 private:
  FileSystem& fileSystem_;
  const bool includeSubfolders_;
  WalkVisitor& visitor_;
};

}  // namespace korvane
