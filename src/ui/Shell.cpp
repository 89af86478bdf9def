#include "Shell.h"

#include <shlobj.h>

#include <string>

#include "OwnedHandles.h"

namespace korvane::ui {
namespace {

// An item identifier list of the shell, freed with the shell's allocator.
using ItemIdList = UniqueHandle<PIDLIST_ABSOLUTE, CoTaskMemFree>;

// A path in the ANSI code page as UTF-16.
std::wstring WideFromAnsi(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

}  // namespace

OpenFolderAndSelectItemsCall OpenFolderAndSelectItems = SHOpenFolderAndSelectItems;

void ShowInFolder(const std::string& path) {
  // The shell names items by full paths; a row may hold a relative one.
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return;
  std::string full(size, '\0');
  const DWORD length = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return;
  full.resize(length);
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(SHParseDisplayName(WideFromAnsi(full).c_str(), nullptr, &item, 0, nullptr))) return;
  const ItemIdList owned(item);
  // No items of its own: the list names the file, whose folder opens with it selected.
  OpenFolderAndSelectItems(owned.Get(), 0, nullptr, 0);
}

std::optional<std::string> BrowseForFolder(HWND owner, const char* title) {
  char displayName[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  const ItemIdList chosen(SHBrowseForFolderA(&info));
  if (!chosen) return std::nullopt;
  if (SHGetPathFromIDListA(chosen.Get(), path) != TRUE) return std::nullopt;
  return std::string(path);
}

void ReleaseDrop(HDROP drop) {
  DragFinish(drop);
}

std::string TakeFirstDroppedPath(HDROP dropHandle) {
  const OwnedDrop drop(dropHandle);
  const UINT length = DragQueryFileA(drop.Get(), 0, nullptr, 0);
  std::string path(static_cast<size_t>(length) + 1, '\0');
  const UINT copied = DragQueryFileA(drop.Get(), 0, path.data(), length + 1);
  path.resize(copied <= length ? copied : length);
  return path;
}

}  // namespace korvane::ui
