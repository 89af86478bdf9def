// The result list's command keys: the context menu asked for by the right
// mouse button, Shift+F10 or the menu key, and Ctrl+C, each handed to the
// list's events.
#pragma once

#include <windows.h>

namespace korvane::ui {

class TListView;

class ListViewKeys {
 public:
  explicit ListViewKeys(TListView& list) : list_(list) {}

  // WM_CONTEXTMENU and the keys; true when the message was taken.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  bool OnKeyDown(WPARAM key);
  bool OnSysKeyDown(WPARAM key);
  void AskForMenu(POINT screenPoint);
  // Below the selected row's caption, kept within the list; the list's corner
  // without a selected row.
  POINT KeyboardMenuPoint() const;

  TListView& list_;
  bool shiftF10Down_ = false;  // its release is the menu's, not the system's
};

}  // namespace korvane::ui
