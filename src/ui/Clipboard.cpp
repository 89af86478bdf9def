#include "Clipboard.h"

#include <windows.h>

namespace korvane::ui {

std::string ClipboardText() {
  if (!OpenClipboard(nullptr)) return {};
  std::string text;
  if (const HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
      const size_t size = GlobalSize(data);
      size_t length = 0;
      while (length < size && bytes[length] != '\0') ++length;
      text.assign(bytes, length);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace korvane::ui
