// How a list view cell's text is laid out: where it starts within the cell,
// and how much of it shows before the ellipsis when it does not fit, in whole
// characters of the ANSI code page. The marked drawing and the tip both
// measure with it, so a tip shows exactly when the drawn text is cut.
#pragma once

#include <windows.h>

#include <string_view>

namespace korvane::ui {

// The room the list view leaves between a sub-item's edges and its text (as
// the control draws it under Wine; the tests compare the pixels).
constexpr int kCellTextPadding = 5;

struct CellTextLayout {
  size_t shown;   // bytes of the text drawn, from its start
  bool cut;       // the rest is left out, and the ellipsis follows
  int ellipsisX;  // where the ellipsis starts, from the text's start
};

// `dc` holds the cell's font; `width` is the room for the text.
CellTextLayout LayOutCellText(HDC dc, std::string_view text, int width);

// The width of `text` drawn in `dc`'s font.
int TextWidth(HDC dc, std::string_view text);

// Where the character after the one at `at` starts (double-byte aware).
size_t NextCharacter(std::string_view text, size_t at);

}  // namespace korvane::ui
