/*
 * Puts plain text on the Windows clipboard and reads it back. For writing, the text and its locale
 * are made ready in two memory blocks before the clipboard is opened, so a failed allocation
 * leaves the old content in place. For reading, the bytes are copied out while the clipboard is
 * still open.
 */
#include "Clipboard.h"

#include <windows.h>

#include <new>

#include "OwnedHandles.h"

namespace korvane::ui {
namespace {

// Movable global memory, as the clipboard takes it.
OwnedGlobalMemory MovableMemory(size_t size) {
  OwnedGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, size));
  if (!memory) throw std::bad_alloc();
  return memory;
}

// The clipboard is shared: another program may hold it for a moment.
constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenPause = 20;  // milliseconds

}  // namespace

void PutClipboardText(HWND owner, size_t size, const std::function<void(char*)>& write) {
  OwnedGlobalMemory text = MovableMemory(size + 1);
  {
    // The inner scope ends the lock before the block is offered to the clipboard, which needs it
    // unlocked.
    const LockedMemory locked = Lock(text.Get());
    auto* bytes = static_cast<char*>(locked.Get().bytes);
    if (bytes == nullptr) throw std::bad_alloc();
    write(bytes);
    bytes[size] = '\0';
  }
  OwnedGlobalMemory locale = MovableMemory(sizeof(LCID));
  {
    const LockedMemory locked = Lock(locale.Get());
    if (!locked) throw std::bad_alloc();
    *static_cast<LCID*>(locked.Get().bytes) = GetSystemDefaultLCID();
  }

  // At most ten pauses of 20 ms, some 200 ms in which the calling thread stands still.
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const OpenedClipboard clipboard = OpenClipboardOf(owner);
    if (!clipboard) {
      Sleep(kOpenPause);
      continue;
    }
    EmptyClipboard();
    // The clipboard owns what it took.
    if (SetClipboardData(CF_TEXT, text.Get()) != nullptr) text.Release();
    if (SetClipboardData(CF_LOCALE, locale.Get()) != nullptr) locale.Release();
    return;
  }
}

std::string ClipboardText() {
  const OpenedClipboard clipboard = OpenClipboardOf(nullptr);
  if (!clipboard) return {};
  const HANDLE data = GetClipboardData(CF_TEXT);
  if (data == nullptr) return {};
  const LockedMemory locked = Lock(data);
  const auto* bytes = static_cast<const char*>(locked.Get().bytes);
  if (bytes == nullptr) return {};
  // The block may be larger than the text, so the first zero ends it; the size bounds the search.
  const size_t size = GlobalSize(data);
  size_t length = 0;
  while (length < size && bytes[length] != '\0') ++length;
  return std::string(bytes, length);
}

}  // namespace korvane::ui
