// The lookup of one path through the directory enumeration, as the history
// files and the drop test do it: unlike GetFileAttributesA, it never finds a
// drive's root.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "OwnedHandles.h"

namespace korvane {

// The attributes of the entry the path names, or nothing when none is found.
inline std::optional<DWORD> FoundAttributes(const std::string& path) {
  WIN32_FIND_DATAA found;
  const FindHandle find(FindFirstFileA(path.c_str(), &found));
  if (!find) return std::nullopt;
  return found.dwFileAttributes;
}

}  // namespace korvane
