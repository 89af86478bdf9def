// One pass of a folder's listing, made ahead of the walk and kept until the
// walk takes it (a subfolder pass, until the subfolders the walk enters are
// decided): the entries that pass the walk's attribute filter, in the file
// system's order, and how the enumeration ended.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/folders/FileSystem.h"

namespace korvane {

struct PassListing {
  // False when the enumeration could not be opened or found nothing: the
  // walk is then given no enumeration at all, as by the file system.
  bool Opened = false;
  std::vector<DirectoryEntry> Entries;
  // What the enumeration raised, once opened after the entries above, or in
  // its opening when not opened.
  std::exception_ptr Error;
};

// Lists `pattern` whole and closes the enumeration; an error raised on the
// way is kept in the listing, not thrown.
PassListing ListPass(FileSystem& fileSystem, const std::string& pattern, uint32_t excluded);

// A folder's identity as the file system told it, or the error it raised.
struct IdentityAnswer {
  std::optional<FolderIdentity> Identity;
  std::exception_ptr Error;

  static IdentityAnswer Ask(FileSystem& fileSystem, const std::string& folder);
  // The identity, or the error thrown again.
  std::optional<FolderIdentity> Get() const {
    if (Error) std::rethrow_exception(Error);
    return Identity;
  }
};

}  // namespace korvane
