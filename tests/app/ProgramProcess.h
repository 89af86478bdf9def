// KorvaneGrep.exe started as a process of its own, for the tests that see it
// as a user does. Its windows are another process's: their texts are asked of
// the controls themselves (WM_GETTEXT), which GetWindowText would not do.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvane::test {

// A text of the system's code page (the program's paths), as UTF-16.
std::wstring WideOf(const std::string& ansi);
// The text of a control, another process's too.
std::string TextOf(HWND window);
// The children of `parent` of one class, at any depth, in creation order.
std::vector<HWND> ChildrenOfClass(HWND parent, const char* className);
// The first visible window of class `className` that the process owns,
// looked for `attempts` times 50 ms apart; null where there is none.
HWND WaitForWindowOf(DWORD process, const char* className, int attempts = 400);

class ProgramProcess {
 public:
  // Starts `program` in `currentDirectory` with `showCommand` and waits for
  // its window (Window() is null where none came).
  ProgramProcess(const std::wstring& program, const std::wstring& currentDirectory,
                 int showCommand);
  // Ends the process where it still runs.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  HWND Window() const { return window_; }
  DWORD Id() const { return process_.dwProcessId; }
  // The combo boxes of the window in tab order: the search box, the folder box.
  std::vector<HWND> ComboBoxes() const { return ChildrenOfClass(window_, "ComboBox"); }
  // The button with this caption (code page bytes), or null.
  HWND Button(const std::string& caption) const;
  // Waits for the end of the process; its exit code, or -1 if it goes on.
  long ExitCode() const;

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  HWND window_ = nullptr;
};

}  // namespace korvane::test
