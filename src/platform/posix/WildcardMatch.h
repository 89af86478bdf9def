// Matching of a name against a pattern with "*" and "?", as directory
// enumerations on Windows do it, for file systems that leave it to us.
#pragma once

#include <string_view>

namespace korvane {

// Letter case of A-Z is ignored. "*" matches any run of bytes, "?" one byte.
// As on Windows, "*.*" matches every name, a trailing ".*" also matches names
// without a dot, and a trailing "." matches names without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace korvane
