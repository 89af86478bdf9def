// The application's start, shared by the program and its window tests.
#pragma once

namespace korvane {

// Starts the window toolkit, sets the application's title, and has errors
// that escape a handler shown in the error box with their closing period
// (running out of memory with a Japanese text of the program's own).
void StartApplication();

}  // namespace korvane
