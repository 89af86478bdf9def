// Pop-up menus: shown at a point, the chosen command run once the menu has
// closed.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace korvane::ui {

struct TMenuItem {
  const char* Caption;  // nullptr: a separator
  bool Enabled = true;
  bool Default = false;  // drawn in bold, as the command a double-click runs
  std::function<void()> OnClick;
};

// The line between two groups of items.
inline const TMenuItem kMenuSeparator{nullptr, false, false, {}};

// Shows `items` as a pop-up menu at `screenPoint`, owned by `owner`, and
// returns once it has closed, after running the chosen item's OnClick.
void PopupMenu(HWND owner, POINT screenPoint, const std::vector<TMenuItem>& items);

}  // namespace korvane::ui
