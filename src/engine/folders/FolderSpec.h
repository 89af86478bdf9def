// The folder box's text, parsed into the folder to start in and the file mask.
#pragma once

#include <string>
#include <string_view>

#include "engine/codepage/CodePage.h"

namespace korvane {

struct FolderSpec {
  std::string StartFolder;  // always ends in a backslash
  std::string Mask;         // the last component of the text, or "*.*"
};

// Parses the folder text as typed (it is trimmed here). Nothing is cut: texts of
// any length come out whole, and the file system later judges what they name.
FolderSpec ParseFolderText(std::string_view folderText, const CodePage& codePage);

// The folder of a file's full path: everything up to its last backslash or
// colon (double-byte aware), without that backslash unless it follows a colon
// or another backslash, as in a drive's root ("C:\\").
std::string FolderOfPath(std::string_view path, const CodePage& codePage);

}  // namespace korvane
