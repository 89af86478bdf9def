/*
 * Splits text into characters by walking forward from its start, because whether a byte is a
 * second byte depends on the bytes before it.
 */
#include "engine/codepage/CodePage.h"

#include <algorithm>

namespace korvane {

CodePage CodePage::ShiftJis() {
  std::array<bool, 256> lead{};
  for (int b = 0; b < 256; ++b) lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return CodePage(lead);
}

bool CodePage::HasDoubleByteCharacters() const {
  return std::any_of(leadBytes_.begin(), leadBytes_.end(), [](bool lead) { return lead; });
}

std::vector<size_t> CodePage::CharacterStarts(std::string_view text) const {
  std::vector<size_t> starts;
  starts.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
  }
  return starts;
}

// Remembers the latest match instead of searching backwards. In Shift-JIS the bytes 0x83 0x5C form
// one character, so looking for a backslash (0x5C) there gives npos.
size_t CodePage::FindLastSingleByte(std::string_view text, std::string_view bytes) const {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(byte) && i + 1 < text.size()) {
      i += 2;
      continue;
    }
    if (bytes.find(static_cast<char>(byte)) != std::string_view::npos) found = i;
    ++i;
  }
  return found;
}

}  // namespace korvane
