/*
 * Joins the decimal count and the suffix bytes without a blank between them.
 */
#include "engine/texts/StatusText.h"

#include "engine/texts/EngineTexts.h"

namespace korvane {

std::string StatusText(uint64_t rowCount) {
  return std::to_string(rowCount) + kFoundSuffix;
}

}  // namespace korvane
