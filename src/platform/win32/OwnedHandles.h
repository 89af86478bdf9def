// The kinds of system handle the Windows platform layer opens, each held by
// the program's one owner of handles, which closes it on every way out, an
// error or a failed allocation included.
#pragma once

#include <windows.h>

#include "handles/UniqueHandle.h"

namespace korvane {

// What FindFirstFileA and CreateFileA answer when they fail.
inline HANDLE InvalidHandle() noexcept {
  return INVALID_HANDLE_VALUE;
}

// A directory enumeration of FindFirstFileA.
using FindHandle = UniqueHandle<HANDLE, FindClose, InvalidHandle>;
// A file of CreateFileA.
using FileHandle = UniqueHandle<HANDLE, CloseHandle, InvalidHandle>;

}  // namespace korvane
