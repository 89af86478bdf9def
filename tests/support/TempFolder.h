// A fresh folder for one test, removed with everything in it afterwards.
// Names are byte strings in the ANSI code page; relative names use "/".
#pragma once

#include <string>
#include <string_view>

namespace korvane::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder as the engine takes it: the system's path, ending in a backslash.
  const std::string& Path() const { return path_; }

  // Path() followed by `relative` with its slashes turned into backslashes.
  std::string PathOf(std::string_view relative) const;

  // Writes a file with exactly these bytes, creating missing folders; returns PathOf.
  std::string WriteFile(std::string_view relative, std::string_view bytes) const;

  // Creates a folder and any missing parents; returns PathOf.
  std::string MakeFolder(std::string_view relative) const;

 private:
  std::string root_;  // the system's own form, no trailing separator
  std::string path_;
};

}  // namespace korvane::test
