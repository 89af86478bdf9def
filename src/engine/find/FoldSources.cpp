#include "engine/find/FoldSources.h"

#include <array>

namespace korvane {

std::vector<ByteSet> FoldSources(std::string_view foldedNeedle, const CaseFolding& folding) {
  const CodePage& characters = folding.Characters();
  std::array<unsigned char, 256> single{};
  for (int b = 0; b < 256; ++b) single[b] = static_cast<unsigned char>(b);
  for (const auto& [from, to] : folding.ChangedBytes()) single[from] = to;
  const bool doubleBytes = characters.HasDoubleByteCharacters();
  // Double-byte characters that do not change lower-case into themselves:
  // every lead byte with any second byte.
  const std::vector<CaseFolding::CharacterPair> changed =
      doubleBytes ? folding.ChangedCharacters() : std::vector<CaseFolding::CharacterPair>{};

  const size_t size = foldedNeedle.size();
  auto at = [&](size_t i) { return static_cast<unsigned char>(foldedNeedle[i]); };
  std::vector<ByteSet> sources(size);
  for (size_t i = 0; i < size; ++i) {
    ByteSet& set = sources[i];
    // A character of its own (a lead byte without its second byte included).
    for (int b = 0; b < 256; ++b) {
      if (single[b] == at(i)) set.set(b);
    }
    if (!doubleBytes) continue;
    // A first byte: its character lower-cases into the needle's byte here and
    // the next one, unless the needle ends here.
    const bool last = i + 1 == size;
    if (characters.IsLeadByte(at(i))) set.set(at(i));
    // A second byte: likewise with the byte before, unless the needle starts
    // here.
    const bool first = i == 0;
    if (first || characters.IsLeadByte(at(i - 1))) set.set(at(i));
    for (const auto& [from, to] : changed) {
      if ((to >> 8) == at(i) && (last || (to & 0xFF) == at(i + 1))) set.set(from >> 8);
      if ((to & 0xFF) == at(i) && (first || (to >> 8) == at(i - 1))) set.set(from & 0xFF);
    }
  }
  return sources;
}

}  // namespace korvane
