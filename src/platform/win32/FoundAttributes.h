// The lookup of one path through the directory enumeration, as the history
// files and the drop test do it: unlike GetFileAttributesA, it never finds a
// drive's root.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace korvane {

// The attributes of the entry the path names, or nothing when none is found.
inline std::optional<DWORD> FoundAttributes(const std::string& path) {
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA(path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(find);
  return found.dwFileAttributes;
}

}  // namespace korvane
