#include "TextCompare.h"

#include <windows.h>

namespace korvane::ui {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
  }
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  if (IsAscii(prefix)) {
    // Every byte of an ASCII prefix stands for itself: bytes of text that
    // equal them are single-byte characters too.
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
  }
  // The prefix must end on a character boundary of the text.
  size_t at = 0;
  while (at < prefix.size()) {
    at += IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2 : 1;
  }
  if (at != prefix.size()) return false;
  return EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string AnsiFromWide(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), size, nullptr, nullptr);
  ansi.resize(static_cast<size_t>(size) - 1);
  return ansi;
}

}  // namespace korvane::ui
