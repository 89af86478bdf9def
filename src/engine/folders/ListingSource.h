// Where the walk takes each folder's listing from: a source that lists it
// on demand (ListedOnDemand) or one that has it ready (FoldersListedAhead).
// Either lists by the walk's rules (WalkRules.h) and decides which
// subfolders the walk enters; the walk enters what it is given, the start
// first, then each folder's subfolders depth first, in their order.
#pragma once

#include <memory>

#include "engine/folders/FileSystem.h"
#include "engine/folders/WalkRules.h"

namespace korvane {

// The subfolders the walk enters from one folder, in order.
class SubfolderPass {
 public:
  virtual ~SubfolderPass() = default;
  // The next one, or null at the pass's end; it stays valid until the pass
  // has moved on. A listing's error is thrown where the walk would meet it.
  virtual EnteredFolder* Next() = 0;
};

class ListingSource {
 public:
  virtual ~ListingSource() = default;
  virtual EnteredFolder& Start() = 0;
  // A folder's passes, asked for folders this source gave, one pass open at
  // a time but for the subfolder passes of the folders on the way down: its
  // files that match the mask and pass kFilePassExcludes (null when none),
  // then its subfolders (null when none).
  virtual std::unique_ptr<DirectoryEnumeration> Files(EnteredFolder& folder) = 0;
  virtual std::unique_ptr<SubfolderPass> Subfolders(EnteredFolder& folder) = 0;
};

// Lists each folder as the walk reaches it, an enumeration open for as long
// as its pass.
class ListedOnDemand final : public ListingSource {
 public:
  ListedOnDemand(FileSystem& fileSystem, const std::string& start, const std::string& mask)
      : fileSystem_(fileSystem), start_(start, nullptr, false), mask_(mask) {}

  EnteredFolder& Start() override { return start_; }
  std::unique_ptr<DirectoryEnumeration> Files(EnteredFolder& folder) override;
  std::unique_ptr<SubfolderPass> Subfolders(EnteredFolder& folder) override;

 private:
  FileSystem& fileSystem_;
  EnteredFolder start_;
  const std::string mask_;
};

}  // namespace korvane
