// The result list's command keys: the context menu asked for by the right
// mouse button, Shift+F10 or the menu key, and Ctrl+C. Each message comes
// back as the command it asks for, which the list turns into its events.
#pragma once

#include <windows.h>

#include "ListViewControl.h"

namespace korvane::ui {

// What a message to the list asks of it.
struct ListCommand {
  enum class Kind {
    None,         // nothing: the message goes on to the control
    Taken,        // nothing, but the message goes no further (a release whose press asked)
    ContextMenu,  // the context menu, at `at` (screen coordinates)
    Copy,         // a copy of the selected row
  };
  Kind kind = Kind::None;
  POINT at{};
};

// The commands the list has someone to answer: a message that asks for
// another is left to the control.
struct ListCommandsAnswered {
  bool contextMenu = false;
  bool copy = false;
};

class ListViewKeys {
 public:
  // WM_CONTEXTMENU and the keys.
  ListCommand Take(ListViewControl list, ListCommandsAnswered answered, UINT message, WPARAM wParam,
                   LPARAM lParam);

 private:
  ListCommand OnKeyDown(ListViewControl list, ListCommandsAnswered answered, WPARAM key) const;
  ListCommand OnSysKeyDown(ListViewControl list, ListCommandsAnswered answered, WPARAM key);
  // Below the selected row's caption, kept within the list; the list's corner
  // without a selected row.
  static POINT KeyboardMenuPoint(ListViewControl list);

  bool shiftF10Down_ = false;  // its release is the menu's, not the system's
};

}  // namespace korvane::ui
