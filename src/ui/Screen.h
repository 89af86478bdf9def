// The mouse cursor over all of the application's windows.
#pragma once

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
