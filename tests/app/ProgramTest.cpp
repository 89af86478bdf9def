// KorvaneGrep.exe as a process of its own: how it starts with the show
// command it is given, and the exit code it ends with.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "Version.h"
#include "support/TempFolder.h"

namespace {

// Set by main before the tests run; each test starts or reads the file at this path.
std::string programPath;

using korvane::test::TextOf;

// The program under test, started in `currentDirectory` with `showCommand`.
class Program : public korvane::test::ProgramProcess {
 public:
  Program(int showCommand, const std::string& currentDirectory)
      : ProgramProcess(korvane::test::WideOf(programPath), korvane::test::WideOf(currentDirectory),
                       showCommand) {}
};

std::string CurrentDirectory() {
  char path[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof path, path);
  return path;
}

TEST(Program, EveryWayOfClosingEndsWithExitCodeZero) {
  const char* const ways[] = {"close box", "Esc", "exit button"};
  for (const char* way : ways) {
    // Each way needs a fresh process, as the one before has ended. The destructor runs at the end
    // of each pass, so a program that ignored its way of closing is killed before the next starts.
    Program program(SW_SHOWNORMAL, CurrentDirectory());
    ASSERT_NE(program.Window(), nullptr) << way;
    const std::string how = way;
    if (how == "close box") {
      // Posted, not sent: the test goes on to ExitCode() without waiting inside the program's
      // handling of the message.
      PostMessageA(program.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (how == "Esc") {
      // The keys go to the edit control inside the search box, where a user's typing would arrive,
      // and not to the main window.
      const HWND edit = FindWindowExA(program.ComboBoxes().at(0), nullptr, "Edit", nullptr);
      PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 1);
      // The low word is a repeat count of 1; the two top bits say that the key was down before and
      // is now released, as in a real key-up.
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
  // This string is both the current directory handed over and the text expected in the folder box,
  // so it must be spelled as the program will report it, without the last character of Path().
  const std::string start = folder.Path().substr(0, folder.Path().size() - 1);
  Program program(SW_SHOWMINNOACTIVE, start);
  // A minimised window still counts as visible for IsWindowVisible, so the constructor's search
  // finds it.
  ASSERT_NE(program.Window(), nullptr);
  EXPECT_TRUE(IsIconic(program.Window()));
  EXPECT_EQ(TextOf(program.ComboBoxes().at(1)), "");  // not shown yet
  ShowWindow(program.Window(), SW_RESTORE);
  // The window belongs to another process, which needs time to handle the restore and fill its
  // folder box before both are checked.
  Sleep(500);
  EXPECT_FALSE(IsIconic(program.Window()));
  EXPECT_EQ(TextOf(program.ComboBoxes().at(1)), start);
  PostMessageA(program.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0);
}

// A text of the version resource's Japanese (Unicode) string table.
std::wstring VersionText(const std::vector<char>& info, const wchar_t* name) {
  // The table's name is language and code page in hex: 0411 is Japanese and 04B0 is 1200, the same
  // pair the Translation entry is checked for below.
  const std::wstring key = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  // For a string the length counts characters with the terminator: "Korvane Grep" gives 13, and 12
  // are kept. A length of 0 has to leave here, or the subtraction below would wrap round.
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"";
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(Program, CarriesItsVersionNameAndLanguage) {
  const DWORD size = GetFileVersionInfoSizeA(programPath.c_str(), nullptr);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(programPath.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // Each DWORD packs two numbers, the first in its high word: a version 1.2.3 would give
  // 0x00010002 here and 0x00030000 in the next check.
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD{KORVANE_VERSION_MAJOR << 16 | KORVANE_VERSION_MINOR});
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD{KORVANE_VERSION_PATCH << 16});
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // Here the length is in bytes: four hold one pair of language and code page, the two words read
  // next.
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0411) << "Japanese";
  EXPECT_EQ(translation[1], 1200) << "Unicode texts";

  const std::string version = KORVANE_VERSION_TEXT;
  EXPECT_EQ(VersionText(info, L"ProductName"), L"Korvane Grep");
  // Widens byte by byte, which is right only while the version text is plain ASCII.
  EXPECT_EQ(VersionText(info, L"FileVersion"), std::wstring(version.begin(), version.end()));
  EXPECT_EQ(VersionText(info, L"OriginalFilename"), L"KorvaneGrep.exe");
  // Japanese texts, as the resource compiler read them from UTF-8.
  EXPECT_EQ(VersionText(info, L"FileDescription"),
            L"\u30D5\u30A9\u30EB\u30C0\u306E\u30D5\u30A1\u30A4\u30EB\u304B\u3089"
            L"\u6587\u5B57\u5217\u3092\u63A2\u3059\u30C4\u30FC\u30EB");
  EXPECT_NE(VersionText(info, L"LegalCopyright").find(L"Copyright (C) 2026"), std::wstring::npos);
  // "Korvane Grep の開発者" (the Korvane Grep developers): who makes and
  // publishes it, as the user's guide says.
  EXPECT_EQ(VersionText(info, L"CompanyName"), L"Korvane Grep \u306E\u958B\u767A\u8005");
}

// The same sources give the same executable: the linker leaves the time
// stamp of the PE header empty.
TEST(Program, HoldsNoBuildTime) {
  // Binary mode keeps line ends and control bytes as they are, so the offsets in the headers fit
  // the bytes read.
  std::ifstream file(programPath, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  // The headers are read in place through cast pointers, so the size is checked before each is
  // used.
  ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  // e_lfanew is where the PE header starts. With a 264-byte header at offset 128, the file has to
  // be longer than 392 bytes.
  ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64), bytes.size());
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt->FileHeader.TimeDateStamp, 0u);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come first: it takes GoogleTest's own flags out of argv, so that argv[1] is the program's
  // path.
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    fprintf(stderr, "usage: program_tests PATH-OF-KorvaneGrep.exe\n");
    // Differs from the 1 that RUN_ALL_TESTS returns for failed tests.
    return 2;
  }
  programPath = argv[1];
  if (!programPath.empty() && programPath[0] == '/') {
    // A path of the Linux host, as ctest passes it: Wine shows it as drive Z.
    for (char& c : programPath) c = c == '/' ? '\\' : c;
    // So "/build/KorvaneGrep.exe" becomes "Z:\build\KorvaneGrep.exe"; a path that does not begin
    // with a slash is used unchanged.
    programPath = "Z:" + programPath;
  }
  return RUN_ALL_TESTS();
}
