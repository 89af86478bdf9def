/*
 * Starts a program as a separate process and finds, reads and waits for its windows from outside.
 * The constructor launches it and polls the top-level windows for the main one; button and combo
 * box lookups then search below that handle, so callers check Window() for null first. ExitCode()
 * only waits, so a caller first has to make the program close. The destructor kills a process that
 * still runs, then closes both handles.
 */
#include "ProgramProcess.h"

namespace korvane::test {

std::wstring WideOf(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  // One UTF-16 unit per byte is room enough: two kanji in code page 932 take four bytes and shrink
  // to two units here. For an empty text the call returns 0, which leaves the result empty.
  wide.resize(
      static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                              wide.data(), static_cast<int>(wide.size()))));
  return wide;
}

std::string TextOf(HWND window) {
  // A longer text is cut to 2047 bytes and the terminator.
  char text[2048] = {};
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::vector<HWND> ChildrenOfClass(HWND parent, const char* className) {
  struct Found {
    const char* className;
    std::vector<HWND> windows;
  } found{className, {}};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<Found*>(data);
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, f->className) == 0) f->windows.push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

HWND WaitForWindowOf(DWORD process, const char* className, int attempts) {
  struct Search {
    DWORD process;
    const char* className;
    HWND found;
  } search{process, className, nullptr};
  // The pause follows each failed look, the last too: 400 attempts wait about 20 seconds, one
  // attempt about 50 ms.
  for (int i = 0; i < attempts && search.found == nullptr; ++i) {
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          char name[32] = {};
          GetClassNameA(window, name, sizeof name);
          if (owner != s->process || !IsWindowVisible(window) ||
              lstrcmpA(name, s->className) != 0) {
            return TRUE;
          }
          s->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(50);
  }
  return search.found;
}

ProgramProcess::ProgramProcess(const std::wstring& program, const std::wstring& currentDirectory,
                               int showCommand) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCommand);
  // CreateProcessW may write into the command line, so it gets a buffer of its own; the quotes
  // keep a path with spaces one argument.
  std::wstring commandLine = L"\"" + program + L"\"";
  started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, currentDirectory.c_str(), &startup, &process_) != FALSE;
  if (!started_) return;
  window_ = WaitForWindowOf(process_.dwProcessId, "KorvaneForm");
  Sleep(300);  // let it finish showing
}

ProgramProcess::~ProgramProcess() {
  if (!started_) return;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND ProgramProcess::Button(const std::string& caption) const {
  for (HWND button : ChildrenOfClass(window_, "Button")) {
    if (TextOf(button) == caption) return button;
  }
  return nullptr;
}

long ProgramProcess::ExitCode() const {
  // Waits up to 20 seconds. A process that never started also gives -1.
  if (!started_ || WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return static_cast<long>(code);
}

}  // namespace korvane::test
