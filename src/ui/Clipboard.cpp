#include "Clipboard.h"

#include <windows.h>

#include <new>

namespace korvane::ui {
namespace {

// The clipboard, open while this lives.
class OpenClipboardSession {
 public:
  explicit OpenClipboardSession(HWND owner = nullptr) : open_(OpenClipboard(owner) != FALSE) {}
  ~OpenClipboardSession() {
    if (open_) CloseClipboard();
  }
  OpenClipboardSession(const OpenClipboardSession&) = delete;
  OpenClipboardSession& operator=(const OpenClipboardSession&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

// Global memory, locked while this lives.
class LockedMemory {
 public:
  explicit LockedMemory(HANDLE memory) : memory_(memory), bytes_(GlobalLock(memory)) {}
  ~LockedMemory() {
    if (bytes_ != nullptr) GlobalUnlock(memory_);
  }
  LockedMemory(const LockedMemory&) = delete;
  LockedMemory& operator=(const LockedMemory&) = delete;
  const char* Bytes() const { return static_cast<const char*>(bytes_); }
  void* Data() const { return bytes_; }

 private:
  HANDLE memory_;
  void* bytes_;
};

// Movable global memory, as the clipboard takes it, freed unless handed over.
class GlobalMemory {
 public:
  explicit GlobalMemory(size_t size) : memory_(GlobalAlloc(GMEM_MOVEABLE, size)) {
    if (memory_ == nullptr) throw std::bad_alloc();
  }
  ~GlobalMemory() {
    if (memory_ != nullptr) GlobalFree(memory_);
  }
  GlobalMemory(const GlobalMemory&) = delete;
  GlobalMemory& operator=(const GlobalMemory&) = delete;
  HGLOBAL Get() const { return memory_; }
  // The clipboard owns it from now on.
  void HandOver() { memory_ = nullptr; }

 private:
  HGLOBAL memory_;
};

// The clipboard is shared: another program may hold it for a moment.
constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenPause = 20;  // milliseconds

}  // namespace

void PutClipboardText(HWND owner, size_t size, const std::function<void(char*)>& write) {
  GlobalMemory text(size + 1);
  {
    const LockedMemory locked(text.Get());
    auto* bytes = static_cast<char*>(locked.Data());
    if (bytes == nullptr) throw std::bad_alloc();
    write(bytes);
    bytes[size] = '\0';
  }
  GlobalMemory locale(sizeof(LCID));
  {
    const LockedMemory locked(locale.Get());
    if (locked.Data() == nullptr) throw std::bad_alloc();
    *static_cast<LCID*>(locked.Data()) = GetSystemDefaultLCID();
  }

  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const OpenClipboardSession clipboard(owner);
    if (!clipboard.IsOpen()) {
      Sleep(kOpenPause);
      continue;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, text.Get()) != nullptr) text.HandOver();
    if (SetClipboardData(CF_LOCALE, locale.Get()) != nullptr) locale.HandOver();
    return;
  }
}

std::string ClipboardText() {
  const OpenClipboardSession clipboard;
  if (!clipboard.IsOpen()) return {};
  const HANDLE data = GetClipboardData(CF_TEXT);
  if (data == nullptr) return {};
  const LockedMemory locked(data);
  const char* bytes = locked.Bytes();
  if (bytes == nullptr) return {};
  const size_t size = GlobalSize(data);
  size_t length = 0;
  while (length < size && bytes[length] != '\0') ++length;
  return std::string(bytes, length);
}

}  // namespace korvane::ui
