#include "CellText.h"

#include <vector>

namespace korvane::ui {
namespace {

constexpr std::string_view kEllipsis = "...";

}  // namespace

int TextWidth(HDC dc, std::string_view text) {
  SIZE size{};
  if (text.empty()) return 0;
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

size_t NextCharacter(std::string_view text, size_t at) {
  const bool pair = IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size();
  return at + (pair ? 2 : 1);
}

// As the list view cuts a text that is too wide: as many whole characters as
// fit together with the ellipsis after them.
CellTextLayout LayOutCellText(HDC dc, std::string_view text, int width) {
  if (TextWidth(dc, text) <= width) return {text.size(), false, 0};
  const int room = width - TextWidth(dc, kEllipsis);
  // The ends of the leading characters; the longest run that fits is found
  // by halving, a few measurements however long the text.
  std::vector<size_t> ends;
  for (size_t at = 0; at < text.size(); at = ends.back()) ends.push_back(NextCharacter(text, at));
  size_t fitting = 0;  // characters known to fit
  size_t tooMany = ends.size();
  while (tooMany - fitting > 1) {
    const size_t middle = fitting + (tooMany - fitting) / 2;
    if (TextWidth(dc, text.substr(0, ends[middle - 1])) <= room) {
      fitting = middle;
    } else {
      tooMany = middle;
    }
  }
  const size_t shown = fitting == 0 ? 0 : ends[fitting - 1];
  return {shown, true, TextWidth(dc, text.substr(0, shown))};
}

}  // namespace korvane::ui
