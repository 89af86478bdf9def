// The kinds of system handle the POSIX platform layer opens, each held by the
// program's one owner of handles, which closes it on every way out, an error
// or a failed allocation included.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include "handles/UniqueHandle.h"

namespace korvane {

// What open answers when it fails.
constexpr int NoDescriptor() noexcept {
  return -1;
}

// An open file; CloseNow() answers close's 0 or -1.
using FileDescriptor = UniqueHandle<int, close, NoDescriptor>;
// A folder being listed, of opendir.
using FolderHandle = UniqueHandle<DIR*, closedir>;

}  // namespace korvane
