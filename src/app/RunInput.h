// The one rule for the input a window refuses while a search runs: keys,
// mouse buttons and moves, drops, button clicks, context menus, commands, and
// the list's clicks, double-clicks and Enter. It is met in two places, as
// input comes in two ways: the run's message loop holds back what is posted
// to the window or its controls, and the window's procedure what is sent to
// it straight. (The window is disabled besides, so the system itself sends
// it no input from the keyboard or the mouse.)
#pragma once

#include <windows.h>

namespace korvane {

// True when `message` is input that a run refuses; it is then done with (a
// drop's data released) and must go no further.
bool RefuseDuringRun(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korvane
