// Comparing texts of the ANSI code page as the system does when letter case
// does not count (the list's search by typing).
#pragma once

#include <string>
#include <string_view>

namespace korvane::ui {

bool EqualIgnoringCase(std::string_view a, std::string_view b);
// True when `text` begins with `prefix`, letter case aside. A prefix that
// ends inside a double-byte character of `text` does not match.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// A UTF-16 text in the ANSI code page.
std::string AnsiFromWide(const wchar_t* text);

}  // namespace korvane::ui
