// Makes a form's windows: the form's and panels' window classes, and each
// control from its definition, with the wrapper of its kind.
#pragma once

#include <windows.h>

#include <memory>

#include "Control.h"
#include "FormDefinition.h"

namespace korvane::ui {

// One built control: its wrapper and the definition it was built from.
struct BuiltControl {
  std::unique_ptr<TControl> control;
  const ControlDefinition* definition;
};

class ControlFactory {
 public:
  // The window class of forms, whose windows `formProcedure` answers from
  // their first message on; registered with the panels' on first use.
  static const char* FormClass(HINSTANCE instance, WNDPROC formProcedure);

  // The control's window, a child of `parent` with `id`, drawn with `font`,
  // wrapped and set up. Throws when the window cannot be made.
  static BuiltControl Build(const ControlDefinition& control, const FormDefinition& form,
                            HWND parent, int id, HFONT font, int dpi);
};

}  // namespace korvane::ui
