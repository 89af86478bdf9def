// The plain message dialog for the program's own messages.
#pragma once

#include <string_view>

namespace korvane::ui {

// Shows `text` (wrapped at half the screen's width) with the application's
// title as caption, no icon and one "OK" button that Enter and Esc both press,
// centred on the screen; returns when the user has closed it.
void ShowMessage(std::string_view text);

}  // namespace korvane::ui
