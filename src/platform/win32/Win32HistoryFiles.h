// The history files on Windows. The class is open for tests, which make a
// write fail part-way.
#pragma once

#include <windows.h>

#include "engine/history/History.h"

namespace korvane {

class Win32HistoryFiles : public HistoryFiles {
 public:
  std::string ExecutablePath() override;
  bool FileExists(const std::string& path) override;
  std::string ReadAll(const std::string& path) override;
  void Replace(const std::string& path, std::string_view content) override;

 protected:
  // Writes the whole content in one call; false when not all of it was written.
  virtual bool WriteAll(HANDLE file, std::string_view content);
};

}  // namespace korvane
