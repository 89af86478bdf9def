// The shell's folder browser, files dropped from the shell, and a folder
// window opened with a file selected in it.
#pragma once

#include <windows.h>
// windows.h first: the shell's headers build on it.
#include <shellapi.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "OwnedHandles.h"

namespace korvane::ui {

// Opens the shell's folder browser (file-system folders only) with `title` as
// its instruction text. The chosen folder's path, or nothing when the user
// cancelled or chose an item that has no file-system path.
std::optional<std::string> BrowseForFolder(HWND owner, const char* title);

// The data of a drop, released (DragFinish) when its owner goes: whether it
// was read or refused.
void ReleaseDrop(HDROP drop);
using OwnedDrop = UniqueHandle<HDROP, DragFinish>;

// The path of the first item of a drop; the drop data is released here.
std::string TakeFirstDroppedPath(HDROP drop);

// Opens the folder that holds `path` in the shell's file manager with that
// file selected, through the shell's own call (no command line is built).
// Reports nothing when the shell cannot: the file is gone, for instance.
void ShowInFolder(const std::string& path);

// The shell call ShowInFolder makes: SHOpenFolderAndSelectItems. Tests put a
// recorder in its place, so that no file manager window is left open.
using OpenFolderAndSelectItemsCall = HRESULT(WINAPI*)(PCIDLIST_ABSOLUTE folder, UINT count,
                                                      PCUITEMID_CHILD_ARRAY items, DWORD flags);
extern OpenFolderAndSelectItemsCall OpenFolderAndSelectItems;

}  // namespace korvane::ui
