// The inputs of a search run as the window's controls hold them when the
// start button is pressed. They are read once, then: the search, the marks
// of its rows and the history all take them from here, and since the window
// takes no input while the run lasts, they are what the boxes hold at its end.
#pragma once

#include <string>

namespace korvane {

struct SearchOptions {
  std::string SearchText;  // cmbFindText's text, as typed
  std::string FolderText;  // cmbDir's text, as typed: parsed for the search, kept by the history
  bool CaseSensitive = false;      // CaseSenseCheck
  bool IncludeSubfolders = false;  // SubDirCheck
};

}  // namespace korvane
