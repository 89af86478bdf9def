// The clipboard's plain text.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace korvane::ui {

// The clipboard's CF_TEXT content up to its first zero byte; empty when the
// clipboard holds no text or cannot be opened.
std::string ClipboardText();

// Puts `size` bytes of text in the ANSI code page on the clipboard as they
// are (CF_TEXT), written by `write` straight into the clipboard's memory, so
// that a long text is held once. CF_LOCALE names the system's locale, whose
// code page the text is in, so that a program that reads Unicode text gets
// the same characters from the system. Throws std::bad_alloc when the memory
// cannot be had; does nothing when the clipboard stays held by another
// program.
void PutClipboardText(HWND owner, size_t size, const std::function<void(char*)>& write);

}  // namespace korvane::ui
