// KorvaneGrep.exe as a process of its own: how it starts with the show
// command it is given, and the exit code it ends with.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

std::string programPath;

class Program {
 public:
  Program(int showCommand, const std::string& currentDirectory) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    std::string commandLine = "\"" + programPath + "\"";
    started_ = CreateProcessA(programPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                              nullptr, currentDirectory.c_str(), &startup, &process_) != FALSE;
    for (int i = 0; started_ && window_ == nullptr && i < 400; ++i) {
      EnumWindows(FindOwn, reinterpret_cast<LPARAM>(this));
      if (window_ == nullptr) Sleep(50);
    }
    Sleep(300);  // let it finish showing
  }
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  HWND Window() const { return window_; }

  // The combo boxes of the window in tab order: the search box, the folder box.
  std::vector<HWND> ComboBoxes() const {
    std::vector<HWND> boxes;
    EnumChildWindows(window_, CollectComboBoxes, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
  }
  HWND Button(const char* caption) const { return FindChild(window_, "Button", caption); }

  // Waits for the end of the process; its exit code, or -1 if it goes on.
  long ExitCode() const {
    if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  static BOOL CALLBACK FindOwn(HWND window, LPARAM self) {
    auto* program = reinterpret_cast<Program*>(self);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == program->process_.dwProcessId && lstrcmpA(className, "KorvaneForm") == 0) {
      program->window_ = window;
      return FALSE;
    }
    return TRUE;
  }
  static BOOL CALLBACK CollectComboBoxes(HWND child, LPARAM boxes) {
    char className[32] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "ComboBox") == 0)
      reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(child);
    return TRUE;
  }
  static HWND FindChild(HWND parent, const char* className, const char* caption) {
    for (HWND child = FindWindowExA(parent, nullptr, nullptr, nullptr); child;
         child = FindWindowExA(parent, child, nullptr, nullptr)) {
      char name[32] = {}, text[64] = {};
      GetClassNameA(child, name, sizeof name);
      GetWindowTextA(child, text, sizeof text);
      if (lstrcmpiA(name, className) == 0 && lstrcmpA(text, caption) == 0) return child;
      if (HWND inside = FindChild(child, className, caption)) return inside;
    }
    return nullptr;
  }

  PROCESS_INFORMATION process_{};
  bool started_ = false;
  HWND window_ = nullptr;
};

std::string TextOf(HWND window) {
  char text[1024] = {};
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string CurrentDirectory() {
  char path[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof path, path);
  return path;
}

TEST(Program, EveryWayOfClosingEndsWithExitCodeZero) {
  const char* const ways[] = {"close box", "Esc", "exit button"};
  for (const char* way : ways) {
    Program program(SW_SHOWNORMAL, CurrentDirectory());
    ASSERT_NE(program.Window(), nullptr) << way;
    const std::string how = way;
    if (how == "close box") {
      PostMessageA(program.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (how == "Esc") {
      const HWND edit = FindWindowExA(program.ComboBoxes().at(0), nullptr, "Edit", nullptr);
      PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 1);
      PostMessageA(edit, WM_KEYUP, VK_ESCAPE, 1 | 0xC0000000u);
    } else {
      // "終了"
      PostMessageA(program.Button("\x8f\x49\x97\xb9"), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(program.ExitCode(), 0) << way;
  }
}

TEST(Program, OpensMaximisedWhenToldSo) {
  Program program(SW_SHOWMAXIMIZED, CurrentDirectory());
  ASSERT_NE(program.Window(), nullptr);
  EXPECT_TRUE(IsZoomed(program.Window()));
  EXPECT_EQ(TextOf(program.ComboBoxes().at(1)), CurrentDirectory());
  PostMessageA(program.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0);
}

TEST(Program, StartedMinimisedItShowsItselfOnlyWhenRestored) {
  korvane::test::TempFolder folder;
  const std::string start = folder.Path().substr(0, folder.Path().size() - 1);
  Program program(SW_SHOWMINNOACTIVE, start);
  ASSERT_NE(program.Window(), nullptr);
  EXPECT_TRUE(IsIconic(program.Window()));
  EXPECT_EQ(TextOf(program.ComboBoxes().at(1)), "");  // not shown yet
  ShowWindow(program.Window(), SW_RESTORE);
  Sleep(500);
  EXPECT_FALSE(IsIconic(program.Window()));
  EXPECT_EQ(TextOf(program.ComboBoxes().at(1)), start);
  PostMessageA(program.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: program_tests PATH-OF-KorvaneGrep.exe\n");
    return 2;
  }
  programPath = argv[1];
  if (!programPath.empty() && programPath[0] == '/') {
    // A path of the Linux host, as ctest passes it: Wine shows it as drive Z.
    for (char& c : programPath) c = c == '/' ? '\\' : c;
    programPath = "Z:" + programPath;
  }
  return RUN_ALL_TESTS();
}
