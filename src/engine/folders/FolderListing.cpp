/*
 * Runs file system calls to their end and keeps an exception beside what was gathered, so that the
 * caller can rethrow it later.
 */
#include "engine/folders/FolderListing.h"

#include <memory>
#include <utility>

namespace korvane {

PassListing ListPass(FileSystem& fileSystem, const std::string& pattern, uint32_t excluded) {
  PassListing listing;
  try {
    const std::unique_ptr<DirectoryEnumeration> entries = fileSystem.Enumerate(pattern);
    // Error stays null here, unlike when Enumerate throws.
    if (!entries) return listing;
    listing.Opened = true;
    DirectoryEntry entry;
    while (entries->Next(entry)) {
      // One shared bit drops the entry: attributes 0x30 with excluded 0x18 leave 0x10.
      if ((entry.Attributes & excluded) == 0) listing.Entries.push_back(std::move(entry));
    }
  } catch (...) {
    listing.Error = std::current_exception();
  }
  return listing;
}

IdentityAnswer IdentityAnswer::Ask(FileSystem& fileSystem, const std::string& folder) {
  IdentityAnswer answer;
  try {
    answer.Identity = fileSystem.IdentifyFolder(folder);
  } catch (...) {
    answer.Error = std::current_exception();
  }
  return answer;
}

}  // namespace korvane
