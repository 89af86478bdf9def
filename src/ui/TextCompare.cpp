#include "TextCompare.h"

#include <windows.h>

namespace korvane::ui {
namespace {

// The system's lower-casing of every character of the ANSI code page, taken
// once from CharLowerBuffA: a single-byte character at its byte, a
// double-byte one at lead * 256 + trail. Comparing through it costs a table
// look-up per character instead of a call into the system per text.
class LowerCaseTable {
 public:
  static const LowerCaseTable& Get() {
    static const LowerCaseTable table;
    return table;
  }

  // The character that starts at `at`, lower-cased; `at` moves past it. A
  // lead byte at the very end stands for itself.
  unsigned short Next(std::string_view text, size_t& at) const {
    const auto first = static_cast<unsigned char>(text[at]);
    if (lead_[first] && at + 1 < text.size()) {
      const auto second = static_cast<unsigned char>(text[at + 1]);
      at += 2;
      return lower_[first * 256u + second];
    }
    ++at;
    return lower_[first];
  }

 private:
  LowerCaseTable() : lower_(65536) {
    for (unsigned first = 0; first < 256; ++first) {
      lead_[first] = IsDBCSLeadByte(static_cast<BYTE>(first)) != FALSE;
      lower_[first] = static_cast<unsigned short>(Lower(first, 0) >> 8);
      if (!lead_[first]) continue;
      for (unsigned second = 1; second < 256; ++second) {
        lower_[first * 256 + second] = Lower(first, second);
      }
    }
    lower_[0] = 0;
  }

  // One character of one or two bytes (second 0: one), lower-cased, as
  // first * 256 + second.
  static unsigned short Lower(unsigned first, unsigned second) {
    char character[2] = {static_cast<char>(first), static_cast<char>(second)};
    CharLowerBuffA(character, second == 0 ? 1 : 2);
    return static_cast<unsigned short>(static_cast<unsigned char>(character[0]) * 256u +
                                       static_cast<unsigned char>(character[1]));
  }

  std::vector<unsigned short> lower_;
  bool lead_[256];
};

}  // namespace

CaseBlindText::CaseBlindText(std::string_view text) : bytes_(text.size()) {
  const LowerCaseTable& table = LowerCaseTable::Get();
  for (size_t at = 0; at < text.size();) folded_.push_back(table.Next(text, at));
}

size_t CaseBlindText::MatchedBytes(std::string_view text, bool& complete) const {
  const LowerCaseTable& table = LowerCaseTable::Get();
  size_t at = 0;
  for (const unsigned short wanted : folded_) {
    if (at >= text.size() || table.Next(text, at) != wanted) {
      complete = false;
      return at;
    }
  }
  complete = true;
  return at;
}

bool CaseBlindText::IsPrefixOf(std::string_view text) const {
  if (bytes_ > text.size()) return false;
  bool complete = false;
  // Equal folded characters have equal widths, so a complete match ends at
  // the typed text's own length exactly when no character was cut.
  return MatchedBytes(text, complete) == bytes_ && complete;
}

bool CaseBlindText::Equals(std::string_view text) const {
  return text.size() == bytes_ && IsPrefixOf(text);
}

std::string AnsiFromWide(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), size, nullptr, nullptr);
  ansi.resize(static_cast<size_t>(size) - 1);
  return ansi;
}

}  // namespace korvane::ui
