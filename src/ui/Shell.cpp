#include "Shell.h"

#include <shellapi.h>
#include <shlobj.h>

namespace korvane::ui {

std::optional<std::string> BrowseForFolder(HWND owner, const char* title) {
  char displayName[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  if (chosen == nullptr) return std::nullopt;
  const bool hasPath = SHGetPathFromIDListA(chosen, path) == TRUE;
  CoTaskMemFree(chosen);  // the shell's allocator
  if (!hasPath) return std::nullopt;
  return std::string(path);
}

std::string TakeFirstDroppedPath(HDROP drop) {
  const UINT length = DragQueryFileA(drop, 0, nullptr, 0);
  std::string path(static_cast<size_t>(length) + 1, '\0');
  const UINT copied = DragQueryFileA(drop, 0, path.data(), length + 1);
  path.resize(copied <= length ? copied : length);
  DragFinish(drop);
  return path;
}

}  // namespace korvane::ui
