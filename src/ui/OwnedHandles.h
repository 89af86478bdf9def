// The window layer's kinds of system handle, each held by the program's one
// owner of handles (handles/UniqueHandle.h) with the call that closes it.
#pragma once

#include <windows.h>

#include "handles/UniqueHandle.h"

namespace korvane::ui {

using OwnedFont = UniqueHandle<HFONT, DeleteObject>;
using OwnedBrush = UniqueHandle<HBRUSH, DeleteObject>;
using OwnedIcon = UniqueHandle<HICON, DestroyIcon>;
using OwnedMenu = UniqueHandle<HMENU, DestroyMenu>;
// Global memory, freed unless handed over (to the clipboard, say).
using OwnedGlobalMemory = UniqueHandle<HGLOBAL, GlobalFree>;
// A kernel object whose creation reports failure with null (an event, say).
using OwnedKernelHandle = UniqueHandle<HANDLE, CloseHandle>;

// A window's device context (the screen's, for no window), released to the
// window it came from.
struct WindowDC {
  HWND window;
  HDC dc;
  bool operator==(const WindowDC&) const = default;
};
inline void ReleaseWindowDC(WindowDC handle) {
  ReleaseDC(handle.window, handle.dc);
}
using OwnedWindowDC = UniqueHandle<WindowDC, ReleaseWindowDC>;
inline OwnedWindowDC DCOfWindow(HWND window) {
  const HDC dc = GetDC(window);
  return dc ? OwnedWindowDC(WindowDC{window, dc}) : OwnedWindowDC();
}

// An object selected into a device context; the one it replaced is put back.
struct Selection {
  HDC dc;
  HGDIOBJ previous;
  bool operator==(const Selection&) const = default;
};
inline void PutBackSelection(Selection handle) {
  SelectObject(handle.dc, handle.previous);
}
using SelectedObject = UniqueHandle<Selection, PutBackSelection>;
inline SelectedObject SelectInto(HDC dc, HGDIOBJ object) {
  const HGDIOBJ previous = SelectObject(dc, object);
  return previous ? SelectedObject(Selection{dc, previous}) : SelectedObject();
}

// Global memory locked at `bytes`, unlocked when this goes.
struct MemoryLock {
  HGLOBAL memory;
  void* bytes;
  bool operator==(const MemoryLock&) const = default;
};
inline void UnlockMemory(MemoryLock handle) {
  GlobalUnlock(handle.memory);
}
using LockedMemory = UniqueHandle<MemoryLock, UnlockMemory>;
inline LockedMemory Lock(HGLOBAL memory) {
  void* const bytes = GlobalLock(memory);
  return bytes ? LockedMemory(MemoryLock{memory, bytes}) : LockedMemory();
}

// The clipboard, open while this holds it: the handle is whether it opened.
inline void CloseOpenedClipboard(bool) {
  CloseClipboard();
}
using OpenedClipboard = UniqueHandle<bool, CloseOpenedClipboard>;
inline OpenedClipboard OpenClipboardOf(HWND owner) {
  return OpenedClipboard(OpenClipboard(owner) != FALSE);
}

}  // namespace korvane::ui
