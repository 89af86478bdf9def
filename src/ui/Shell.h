// The shell's folder browser and files dropped from the shell.
#pragma once

#include <windows.h>
// windows.h first: the shell's header builds on it.
#include <shellapi.h>

#include <optional>
#include <string>

namespace korvane::ui {

// Opens the shell's folder browser (file-system folders only) with `title` as
// its instruction text. The chosen folder's path, or nothing when the user
// cancelled or chose an item that has no file-system path.
std::optional<std::string> BrowseForFolder(HWND owner, const char* title);

// The path of the first item of a drop; the drop data is released here.
std::string TakeFirstDroppedPath(HDROP drop);

}  // namespace korvane::ui
