// The screen: the mouse cursor over all of the application's windows, and a
// window's place in its middle.
#pragma once

#include <windows.h>

namespace korvane::ui {

enum TCursor { crDefault, crHourGlass };

class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  // What a window of the application does on WM_SETCURSOR: true when it has
  // set the cursor itself.
  bool ApplyCursor() const;

 private:
  TCursor cursor_ = crDefault;
};

extern TScreen Screen;

// Moves `window`, `size` big, to the middle of the screen (its top left kept
// on the screen), with SetWindowPos `flags` besides SWP_NOZORDER.
void CentreOnScreen(HWND window, SIZE size, UINT flags);

// The hourglass while this lives, then the cursor that was shown before.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  TCursor previous_;
};

}  // namespace korvane::ui
