// Small helpers on byte strings in the ANSI code page.
#pragma once

#include <string_view>

namespace korvane {

// Removes every leading and trailing byte of value 0x20 or less (blanks, tabs,
// line breaks, NUL). The ideographic blank of Shift-JIS (0x81 0x40) stays.
inline std::string_view TrimBlanksAndControls(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return text.substr(begin, end - begin);
}

// The text of a C string held in a byte string: everything before the first NUL.
inline std::string_view UpToFirstNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

}  // namespace korvane
