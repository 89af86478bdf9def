// The clipboard's plain text.
#pragma once

#include <string>

namespace korvane::ui {

// The clipboard's CF_TEXT content up to its first zero byte; empty when the
// clipboard holds no text or cannot be opened.
std::string ClipboardText();

}  // namespace korvane::ui
