/*
 * Builds a system menu from the items, waits while it is shown, then runs the picked item's
 * callback directly: TPM_RETURNCMD makes the choice a return value, so the owner gets no
 * WM_COMMAND for it.
 */
#include "Menus.h"

#include "OwnedHandles.h"

namespace korvane::ui {
void PopupMenu(HWND owner, POINT screenPoint, const std::vector<TMenuItem>& items) {
  const OwnedMenu menu(CreatePopupMenu());
  if (!menu) return;
  // A command's id is its place in `items`, plus one: 0 means none chosen.
  for (size_t i = 0; i < items.size(); ++i) {
    const TMenuItem& item = items[i];
    if (item.Caption == nullptr) {
      AppendMenuA(menu.Get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuA(menu.Get(), MF_STRING | (item.Enabled ? MF_ENABLED : MF_GRAYED), i + 1,
                item.Caption);
    // FALSE: the item is named by its command id, not its position.
    if (item.Default) SetMenuDefaultItem(menu.Get(), static_cast<UINT>(i + 1), FALSE);
  }
  const int chosen =
      TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                     screenPoint.x, screenPoint.y, 0, owner, nullptr);
  if (chosen <= 0 || static_cast<size_t>(chosen) > items.size()) return;
  // Separators use up a number too: with a separator second, the third item has id 3 and is found
  // at index 2.
  const TMenuItem& item = items[static_cast<size_t>(chosen) - 1];
  if (item.Enabled && item.OnClick) item.OnClick();
}

}  // namespace korvane::ui
