/*
 * Decides on the period from the byte at the last character start: "5" (0x35) gets one, ")" (0x29)
 * does not.
 */
#include "engine/texts/MessageText.h"

namespace korvane {

std::string WithClosingPeriod(std::string_view message, const CodePage& codePage) {
  std::string text(message);
  // An empty message has no last character to look up.
  if (text.empty()) return text;
  const unsigned char lastFirstByte =
      static_cast<unsigned char>(text[codePage.CharacterStarts(text).back()]);
  if (lastFirstByte > '.') text += '.';
  return text;
}

}  // namespace korvane
