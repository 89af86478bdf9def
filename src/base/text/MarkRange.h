// A marked part of a text, as bytes [Begin, End): what the engine finds of
// the search text in a row's text and what the result list draws marked,
// the same value on both sides.
#pragma once

#include <cstddef>

namespace korvane {

struct MarkRange {
  size_t Begin;
  size_t End;  // not included
  bool operator==(const MarkRange&) const = default;
};

}  // namespace korvane
