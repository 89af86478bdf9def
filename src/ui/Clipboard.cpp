#include "Clipboard.h"

#include <windows.h>

namespace korvane::ui {
namespace {

// The clipboard, open while this lives.
class OpenClipboardSession {
 public:
  OpenClipboardSession() : open_(OpenClipboard(nullptr) != FALSE) {}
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

 private:
  HANDLE memory_;
  void* bytes_;
};

}  // namespace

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
