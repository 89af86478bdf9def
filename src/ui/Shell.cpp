#include "Shell.h"

#include <shlobj.h>

namespace korvane::ui {
namespace {

// An item identifier list of the shell, released with the shell's allocator.
class ItemIdList {
 public:
  explicit ItemIdList(PIDLIST_ABSOLUTE list) : list_(list) {}
  ~ItemIdList() { CoTaskMemFree(list_); }
  ItemIdList(const ItemIdList&) = delete;
  ItemIdList& operator=(const ItemIdList&) = delete;
  PIDLIST_ABSOLUTE Get() const { return list_; }

 private:
  PIDLIST_ABSOLUTE list_;
};

// The data of a drop, released when this goes.
class DropData {
 public:
  explicit DropData(HDROP drop) : drop_(drop) {}
  ~DropData() { DragFinish(drop_); }
  DropData(const DropData&) = delete;
  DropData& operator=(const DropData&) = delete;
  HDROP Get() const { return drop_; }

 private:
  HDROP drop_;
};

}  // namespace

std::optional<std::string> BrowseForFolder(HWND owner, const char* title) {
  char displayName[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  const ItemIdList chosen(SHBrowseForFolderA(&info));
  if (chosen.Get() == nullptr) return std::nullopt;
  if (SHGetPathFromIDListA(chosen.Get(), path) != TRUE) return std::nullopt;
  return std::string(path);
}

std::string TakeFirstDroppedPath(HDROP dropHandle) {
  const DropData drop(dropHandle);
  const UINT length = DragQueryFileA(drop.Get(), 0, nullptr, 0);
  std::string path(static_cast<size_t>(length) + 1, '\0');
  const UINT copied = DragQueryFileA(drop.Get(), 0, path.data(), length + 1);
  path.resize(copied <= length ? copied : length);
  return path;
}

}  // namespace korvane::ui
