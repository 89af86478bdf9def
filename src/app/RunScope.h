// A press of the start button, from its first step to its last. While it
// lasts the window takes no input (it is disabled, and RefuseDuringRun holds
// back what would still reach it) and the hourglass shows. On every way out
// of it (the run's end, an error shown, an exception) everything is put back,
// in this order: the search ended with its thread, the window no longer
// running, enabled again with the focus where it was, the default cursor, and
// last a close that was asked for meanwhile carried out.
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
  // Disables `form` and shows the hourglass; `current` names this scope
  // until it ends, so that the form's handlers know a run is on.
  RunScope(ui::TForm& form, RunScope*& current);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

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
  ui::TForm& form_;
  HWND focus_;
  RunScope*& current_;
  bool closeWhenOver_ = false;
  std::optional<BackgroundSearch> search_;  // last: it ends first
};

}  // namespace korvane
