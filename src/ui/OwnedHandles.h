// Owners of the system objects a form makes: each is freed with its owner,
// also when the form's construction fails half-way.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace korvane::ui {

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A top-level window is first unhooked from the object behind it (its
// GWLP_USERDATA), so that no message of its destruction reaches an object that
// is going. A window already destroyed (closed by the user) is left alone.
struct WindowDestroyer {
  void operator()(HWND window) const {
    if (!IsWindow(window)) return;
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
  }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

}  // namespace korvane::ui
