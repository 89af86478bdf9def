// A press of the start button, from its first step to its last: a local of
// the button's handler. While it lasts the window takes no input (it is
// disabled, and its messages come to the scope first, which holds back what
// would still reach it: RefuseDuringRun), a close request stops the search,
// and the hourglass shows. On every way out of it (the run's end, an error
// shown, an exception) everything is put back, in this order: the search
// ended with its threads, the window's messages its own again, enabled with
// the focus where it was, the default cursor, and last a close that was asked
// for meanwhile carried out.
#pragma once

#include <windows.h>

#include <optional>
#include <utility>

#include "BackgroundSearch.h"

namespace korvane::ui {
class TForm;
}  // namespace korvane::ui

namespace korvane {

class RunScope {
 public:
  // Disables `form`, shows the hourglass and takes the form's messages first.
  explicit RunScope(ui::TForm& form);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

  // Whether a scope of `form` lasts now.
  static bool IsOn(const ui::TForm& form);

  // Makes the search of this run; it ends with the scope, if not before.
  template <typename... Arguments>
  BackgroundSearch& MakeSearch(Arguments&&... arguments) {
    return search_.emplace(std::forward<Arguments>(arguments)...);
  }
  // The search of this run, once it has been made.
  BackgroundSearch* Search() { return search_ ? &*search_ : nullptr; }

  // A close request came: the window closes once the scope has ended.
  void CloseWhenOver() { closeWhenOver_ = true; }

 private:
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  // The form's messages during the run: true when one went no further, with
  // the answer in `result`.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void GiveBackMessages();

  ui::TForm& form_;
  HWND focus_;
  bool closeWhenOver_ = false;
  std::optional<BackgroundSearch> search_;  // last: it ends first
};

}  // namespace korvane
