#include "ListViewKeys.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "ComCtrls.h"

namespace korvane::ui {
namespace {

bool Held(int key) {
  return GetKeyState(key) < 0;
}

}  // namespace

bool ListViewKeys::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
      if (!list_.OnContextPopup) return false;
      // From the keyboard the point is (-1, -1).
      AskForMenu(lParam == -1 ? KeyboardMenuPoint()
                              : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return true;
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_KEYUP:
      // The system would ask for the menu a second time on the key's release.
      return wParam == VK_APPS && list_.OnContextPopup;
    case WM_SYSKEYDOWN:
      return OnSysKeyDown(wParam);
    case WM_SYSKEYUP:
      return wParam == VK_F10 && std::exchange(shiftF10Down_, false);
    default:
      return false;
  }
}

bool ListViewKeys::OnKeyDown(WPARAM key) {
  if (key == VK_APPS && list_.OnContextPopup) {
    AskForMenu(KeyboardMenuPoint());
    return true;
  }
  if (key == 'C' && Held(VK_CONTROL) && !Held(VK_MENU) && !Held(VK_SHIFT) && list_.OnCopy) {
    list_.OnCopy(&list_);
    return true;
  }
  return false;
}

bool ListViewKeys::OnSysKeyDown(WPARAM key) {
  if (key != VK_F10 || !Held(VK_SHIFT) || !list_.OnContextPopup) return false;
  shiftF10Down_ = true;
  AskForMenu(KeyboardMenuPoint());
  return true;
}

void ListViewKeys::AskForMenu(POINT screenPoint) {
  list_.OnContextPopup(&list_, screenPoint);
}

POINT ListViewKeys::KeyboardMenuPoint() const {
  const HWND window = list_.Handle();
  RECT client;
  GetClientRect(window, &client);
  POINT at{client.left, client.top};
  const LRESULT row = list_.SelectedIndex();
  RECT label;
  if (row >= 0 && list_.ItemRect(static_cast<size_t>(row), LVIR_LABEL, label)) {
    at.x = std::clamp(label.left, client.left, client.right);
    at.y = std::clamp(label.bottom, client.top, client.bottom);
  }
  ClientToScreen(window, &at);
  return at;
}

}  // namespace korvane::ui
