#include "Shell.h"

#include <shlobj.h>

namespace korvane::ui {
namespace {

// A shell object released by `Release` when this goes.
template <typename T, auto Release>
class ShellOwned {
 public:
  explicit ShellOwned(T value) : value_(value) {}
  ~ShellOwned() { Release(value_); }
  ShellOwned(const ShellOwned&) = delete;
  ShellOwned& operator=(const ShellOwned&) = delete;
  T Get() const { return value_; }

 private:
  T value_;
};

// An item identifier list of the shell, released with the shell's allocator.
using ItemIdList = ShellOwned<PIDLIST_ABSOLUTE, CoTaskMemFree>;
// The data of a drop.
using DropData = ShellOwned<HDROP, DragFinish>;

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
