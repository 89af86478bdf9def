#include "ListViewKeys.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

namespace korvane::ui {
namespace {

using Kind = ListCommand::Kind;

bool Held(int key) {
  return GetKeyState(key) < 0;
}

ListCommand Taken(bool taken) {
  return ListCommand{taken ? Kind::Taken : Kind::None};
}

ListCommand MenuAt(POINT screenPoint) {
  return ListCommand{Kind::ContextMenu, screenPoint};
}

}  // namespace

ListCommand ListViewKeys::Take(ListViewControl list, ListCommandsAnswered answered, UINT message,
                               WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
      if (!answered.contextMenu) return ListCommand{};
      // From the keyboard the point is (-1, -1).
      return MenuAt(lParam == -1 ? KeyboardMenuPoint(list)
                                 : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_KEYDOWN:
      return OnKeyDown(list, answered, wParam);
    case WM_KEYUP:
      // The system would ask for the menu a second time on the key's release.
      return Taken(wParam == VK_APPS && answered.contextMenu);
    case WM_SYSKEYDOWN:
      return OnSysKeyDown(list, answered, wParam);
    case WM_SYSKEYUP:
      return Taken(wParam == VK_F10 && std::exchange(shiftF10Down_, false));
    default:
      return ListCommand{};
  }
}

ListCommand ListViewKeys::OnKeyDown(ListViewControl list, ListCommandsAnswered answered,
                                    WPARAM key) const {
  if (key == VK_APPS && answered.contextMenu) return MenuAt(KeyboardMenuPoint(list));
  if (key == 'C' && Held(VK_CONTROL) && !Held(VK_MENU) && !Held(VK_SHIFT) && answered.copy) {
    return ListCommand{Kind::Copy};
  }
  return ListCommand{};
}

ListCommand ListViewKeys::OnSysKeyDown(ListViewControl list, ListCommandsAnswered answered,
                                       WPARAM key) {
  if (key != VK_F10 || !Held(VK_SHIFT) || !answered.contextMenu) return ListCommand{};
  shiftF10Down_ = true;
  return MenuAt(KeyboardMenuPoint(list));
}

POINT ListViewKeys::KeyboardMenuPoint(ListViewControl list) {
  const HWND window = list.Handle();
  RECT client;
  GetClientRect(window, &client);
  POINT at{client.left, client.top};
  const LRESULT row = list.SelectedIndex();
  RECT label;
  if (row >= 0 && list.ItemRect(static_cast<size_t>(row), LVIR_LABEL, label)) {
    at.x = std::clamp(label.left, client.left, client.right);
    at.y = std::clamp(label.bottom, client.top, client.bottom);
  }
  ClientToScreen(window, &at);
  return at;
}

}  // namespace korvane::ui
