// One owner for every kind of system handle the window layer and the window
// take: UniqueHandle<Traits> holds one handle and closes it exactly once, when
// it goes or is given another, unless it was handed over. What a handle is,
// which value means none and how it is closed is the traits type's business:
//
//   struct Traits {
//     using Handle = ...;                    // copied freely, compared never
//     static Handle None() noexcept;         // the value that holds nothing
//     static bool IsNone(Handle) noexcept;
//     static void Close(Handle) noexcept;    // called once per handle held
//   };
//
// A handle that needs more than itself to be closed (a window's device
// context needs the window) is a small struct of both.
#pragma once

#include <windows.h>

#include <utility>

namespace korvane::ui {

template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return !Traits::IsNone(handle_); }

  // Closes the handle held, if any, and holds `handle` from now on.
  void Reset(Handle handle = Traits::None()) noexcept {
    const Handle old = std::exchange(handle_, handle);
    if (!Traits::IsNone(old)) Traits::Close(old);
  }
  // Hands the handle over to whoever closes it from now on.
  Handle Release() noexcept { return std::exchange(handle_, Traits::None()); }

 private:
  Handle handle_ = Traits::None();
};

// The traits of a handle that is a pointer type, null when none.
template <typename H, void (*CloseFunction)(H)>
struct NullIsNone {
  using Handle = H;
  static constexpr Handle None() noexcept { return nullptr; }
  static bool IsNone(Handle handle) noexcept { return handle == nullptr; }
  static void Close(Handle handle) noexcept { CloseFunction(handle); }
};

namespace handle_closers {

template <typename GdiObject>
void DeleteGdiObject(GdiObject object) {
  DeleteObject(object);
}
inline void DestroyIconHandle(HICON icon) {
  DestroyIcon(icon);
}
inline void DestroyMenuHandle(HMENU menu) {
  DestroyMenu(menu);
}
inline void FreeGlobalMemory(HGLOBAL memory) {
  GlobalFree(memory);
}
inline void CloseKernelHandle(HANDLE handle) {
  CloseHandle(handle);
}
// A top-level window is first unhooked from the object behind it (its
// GWLP_USERDATA), so that no message of its destruction reaches an object
// that is going. A window already destroyed (closed by the user) is left alone.
inline void DestroyFormWindow(HWND window) {
  if (!IsWindow(window)) return;
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

}  // namespace handle_closers

using OwnedFont = UniqueHandle<NullIsNone<HFONT, handle_closers::DeleteGdiObject<HFONT>>>;
using OwnedBrush = UniqueHandle<NullIsNone<HBRUSH, handle_closers::DeleteGdiObject<HBRUSH>>>;
using OwnedIcon = UniqueHandle<NullIsNone<HICON, handle_closers::DestroyIconHandle>>;
using OwnedMenu = UniqueHandle<NullIsNone<HMENU, handle_closers::DestroyMenuHandle>>;
using OwnedWindow = UniqueHandle<NullIsNone<HWND, handle_closers::DestroyFormWindow>>;
// Global memory, freed unless handed over (to the clipboard, say).
using OwnedGlobalMemory = UniqueHandle<NullIsNone<HGLOBAL, handle_closers::FreeGlobalMemory>>;
// A kernel object whose creation reports failure with null (an event, say).
using OwnedKernelHandle = UniqueHandle<NullIsNone<HANDLE, handle_closers::CloseKernelHandle>>;

// A window's device context (the screen's, for no window), released to the
// window it came from.
struct WindowDC {
  HWND window;
  HDC dc;
};
struct WindowDCTraits {
  using Handle = WindowDC;
  static constexpr Handle None() noexcept { return {nullptr, nullptr}; }
  static bool IsNone(Handle handle) noexcept { return handle.dc == nullptr; }
  static void Close(Handle handle) noexcept { ReleaseDC(handle.window, handle.dc); }
};
using OwnedWindowDC = UniqueHandle<WindowDCTraits>;
inline OwnedWindowDC DCOfWindow(HWND window) {
  return OwnedWindowDC(WindowDC{window, GetDC(window)});
}

// An object selected into a device context; the one it replaced is put back.
struct Selection {
  HDC dc;
  HGDIOBJ previous;
};
struct SelectionTraits {
  using Handle = Selection;
  static constexpr Handle None() noexcept { return {nullptr, nullptr}; }
  static bool IsNone(Handle handle) noexcept { return handle.previous == nullptr; }
  static void Close(Handle handle) noexcept { SelectObject(handle.dc, handle.previous); }
};
using SelectedObject = UniqueHandle<SelectionTraits>;
inline SelectedObject SelectInto(HDC dc, HGDIOBJ object) {
  return SelectedObject(Selection{dc, SelectObject(dc, object)});
}

// Global memory locked at `bytes`, unlocked when this goes.
struct MemoryLock {
  HGLOBAL memory;
  void* bytes;
};
struct MemoryLockTraits {
  using Handle = MemoryLock;
  static constexpr Handle None() noexcept { return {nullptr, nullptr}; }
  static bool IsNone(Handle handle) noexcept { return handle.bytes == nullptr; }
  static void Close(Handle handle) noexcept { GlobalUnlock(handle.memory); }
};
using LockedMemory = UniqueHandle<MemoryLockTraits>;
inline LockedMemory Lock(HGLOBAL memory) {
  return LockedMemory(MemoryLock{memory, GlobalLock(memory)});
}

// The clipboard, open while this holds it: the handle is whether it opened.
struct OpenClipboardTraits {
  using Handle = bool;
  static constexpr Handle None() noexcept { return false; }
  static bool IsNone(Handle open) noexcept { return !open; }
  static void Close(Handle) noexcept { CloseClipboard(); }
};
using OpenedClipboard = UniqueHandle<OpenClipboardTraits>;
inline OpenedClipboard OpenClipboardOf(HWND owner) {
  return OpenedClipboard(OpenClipboard(owner) != FALSE);
}

}  // namespace korvane::ui
