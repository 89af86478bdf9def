// Comparing texts of the ANSI code page with letter case aside, as the
// system lower-cases them (the list's search by typing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::ui {

// A text to look for, folded once, compared with many texts. Characters are
// whole: a text that the typed text ends inside a double-byte character of
// does not match.
class CaseBlindText {
 public:
  explicit CaseBlindText(std::string_view text);
  bool IsPrefixOf(std::string_view text) const;
  bool Equals(std::string_view text) const;

 private:
  // Compares the folded characters from the start; the byte where `text`
  // stopped matching, or where the folded text ended.
  size_t MatchedBytes(std::string_view text, bool& complete) const;

  std::vector<unsigned short> folded_;  // one entry per character
  size_t bytes_;
};

// A UTF-16 text in the ANSI code page.
std::string AnsiFromWide(const wchar_t* text);

}  // namespace korvane::ui
