/*
 * Matches a name byte by byte with Glob, first against the whole pattern and then, for a name
 * without a dot, against the pattern less its trailing ".*" or ".".
 */
#include "WildcardMatch.h"

namespace korvane {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Plain glob matching with backtracking to the last "*": linear in practice.
bool Glob(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, or a "*" in the name would use up the star as one
    // plain byte.
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // The last star takes one byte more: "*ab" on "aab" fails at the second "a", then starN
      // becomes 1 and "ab" fits.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || Glob(pattern, name)) return true;
  const bool hasDot = name.find('.') != name.npos;
  if (!hasDot && EndsWith(pattern, ".*")) return Glob(pattern.substr(0, pattern.size() - 2), name);
  if (!hasDot && EndsWith(pattern, ".")) return Glob(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

}  // namespace korvane
