// Names against masks as a Windows directory listing matches them: the one
// table of cases that the platform's own matching (where it does it itself)
// and the test file system in memory are both held to.
#pragma once

namespace korvane::test {

struct MaskCase {
  const char* mask;
  const char* name;
  bool matches;
};

inline constexpr MaskCase kMaskCases[] = {
    {"*.*", "noext", true},      {"*.*", ".profile", true},      {"*.txt", "a.txt", true},
    {"*.TXT", "a.txt", true},    {"*.txt", "a.txt.bak", false},  {"a?c.*", "abc.log", true},
    {"a?c.*", "abc", true},      {"a?c.*", "ac.log", false},     {"*.", "noext", true},
    {"*.", "a.txt", false},      {"*", "anything.at.all", true}, {"x.txt", "X.TXT", true},
    {"*a*b", "xxaxxbxb", true},  {"*a*b", "xxaxxbx", false},     {"", "a", false},
    {"READ*.*", "readme", true}, {"read.*", "read.me", true},    {"read.*", "reader", false},
    {"a.", "a", true},           {"a.", "a.b", false},           {"*.t*", "notes", false},
    {"?.*", "x", true},          {"??.*", "x", false},           {".*", ".git", true},
};

}  // namespace korvane::test
