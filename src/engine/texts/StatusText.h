// The status bar's text after a search run.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// "<count>個の文字列が見つかりました" in code page 932 bytes.
std::string StatusText(uint64_t rowCount);

}  // namespace korvane
