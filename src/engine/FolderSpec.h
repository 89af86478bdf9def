// The folder box's text, parsed into the folder to start in and the file mask.
#pragma once

#include <string>
#include <string_view>

#include "CodePage.h"

namespace korvane {

struct FolderSpec {
  std::string StartFolder;  // always ends in a backslash
  std::string Mask;         // the last component of the text, or "*.*"
};

// Parses the folder text as typed (it is trimmed here). Nothing is cut: texts of
// any length come out whole, and the file system later judges what they name.
FolderSpec ParseFolderText(std::string_view folderText, const CodePage& codePage);

}  // namespace korvane
