// Where a form's controls stand: their order for Tab and Shift+Tab, and their
// docking to the edges of their parent as the window resizes.
#pragma once

#include <windows.h>

#include <span>

#include "ControlFactory.h"

namespace korvane::ui {

// Tab and Shift+Tab follow the windows' z-order: puts each parent's focusable
// children first, in their tab order.
void ArrangeTabOrder(std::span<const BuiltControl> controls);

// Docks the children of `parent`, and the children of its panels, in creation
// order: top and bottom take their height from the free area, right its
// width, and the client one all that is left.
void AlignControls(HWND parent, std::span<const BuiltControl> controls, int dpi);

}  // namespace korvane::ui
