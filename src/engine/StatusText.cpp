/*
 * Joins the row count, in decimal digits, to a fixed suffix.
 */
#include "StatusText.h"

#include "EngineTexts.h"

namespace korvane {

std::string StatusText(uint64_t rowCount) {
  return std::to_string(rowCount) + kFoundSuffix;
}

}  // namespace korvane
