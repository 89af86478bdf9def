// One result row.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

struct SearchHit {
  std::string_view Path;      // the file's path exactly as the walk built it
  int64_t LineNumber;         // the number of the piece in its file, from 1
  std::string_view LineText;  // the piece up to its first NUL, trimmed of bytes <= 0x20
  // Whether the search text runs into the trimmed bytes at either end of
  // LineText (bits of MatchMarks.h): all that marking its places needs of them.
  uint8_t MatchEdges = 0;
};

}  // namespace korvane
