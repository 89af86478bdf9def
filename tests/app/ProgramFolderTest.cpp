// KorvaneGrep.exe as the user unpacks it: started from a folder whose name
// the code page cannot spell, and the file itself, which carries no
// signature. Japanese texts are written as their code page 932 bytes, with
// the text above them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "WindowDriver.h"
#include "support/TempFolder.h"

namespace {

using korvane::test::ChildrenOfClass;
using korvane::test::ProgramProcess;
using korvane::test::TextOf;
using korvane::test::WaitForWindowOf;
using korvane::test::WideOf;

std::string programPath;

void WriteWide(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ReadWide(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  char bytes[256];
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  return std::string(bytes, got);
}

// The program copied into a new folder `folder`, as a user unpacks it there;
// its path.
std::wstring ProgramCopiedInto(const std::wstring& folder) {
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return L"";
  const std::wstring exe = folder + L"\\KorvaneGrep.exe";
  return CopyFileW(WideOf(programPath).c_str(), exe.c_str(), FALSE) ? exe : L"";
}

// The program sees its own path in the code page: a character the code page
// has not becomes "?", a name no file can have. Nothing is loaded at the
// start, without a message, and every save fails on creating str.rrk.
TEST(ProgramFolder, ACharacterOutsideTheCodePageInItsFolderMakesEverySaveFail) {
  ASSERT_FALSE(programPath.empty()) << "usage: program_folder_tests KorvaneGrep.exe";
  korvane::test::TempFolder root;
  root.WriteFile("a.txt", "hit\r\n");
  // "한" (Hangul, not in code page 932)
  const std::wstring folder = WideOf(root.Path()) + L"\xD55C";
  const std::wstring exe = ProgramCopiedInto(folder);
  ASSERT_FALSE(exe.empty());
  WriteWide(folder + L"\\str.rrk", "old\r\n");
  ASSERT_TRUE(korvane::test::SetClipboardText("hit"));

  ProgramProcess program(exe, WideOf(root.Path()), SW_SHOWNORMAL);
  ASSERT_NE(program.Window(), nullptr);
  // No message at the start, and the search texts' drop-down is empty.
  EXPECT_EQ(WaitForWindowOf(program.Id(), "#32770", 1), nullptr);
  const std::vector<HWND> boxes = program.ComboBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(SendMessageA(boxes[0], CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(TextOf(boxes[0]), "hit");

  // "検索開始"
  const HWND start = program.Button("\x8c\x9f\x8d\xf5\x8a\x4a\x8e\x6e");
  ASSERT_NE(start, nullptr);
  for (int run = 0; run < 2; ++run) {
    PostMessageA(start, BM_CLICK, 0, 0);
    const HWND box = WaitForWindowOf(program.Id(), "#32770");
    ASSERT_NE(box, nullptr) << run;
    std::vector<std::string> texts;
    for (HWND text : ChildrenOfClass(box, "Static")) {
      if (!TextOf(text).empty()) texts.push_back(TextOf(text));
    }
    // "ﾌｧｲﾙ ", " を作成できません."
    EXPECT_EQ(texts,
              std::vector<std::string>{
                  "\xcc\xa7\xb2\xd9\x20" + root.Path() + "?\\str.rrk" +
                  "\x20\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x2e"})
        << run;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(50);
  }
  EXPECT_EQ(ReadWide(folder + L"\\str.rrk"), "old\r\n");
  EXPECT_EQ(ReadWide(folder + L"\\holder.rrk"), "(none)");

  PostMessageA(program.Window(), WM_CLOSE, 0, 0);
  EXPECT_NE(program.ExitCode(), -1) << "the program goes on after WM_CLOSE";
  DeleteFileW((folder + L"\\str.rrk").c_str());
  DeleteFileW(exe.c_str());
  RemoveDirectoryW(folder.c_str());
}

// The names of a folder's files, sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// Starts the program in `folder` (its current directory) with "hit" in the
// clipboard, searches, and closes it once it has saved its history.
void SearchOnceAndClose(const std::wstring& exe, const std::wstring& folder) {
  ASSERT_TRUE(korvane::test::SetClipboardText("hit"));
  ProgramProcess program(exe, folder, SW_SHOWNORMAL);
  ASSERT_NE(program.Window(), nullptr);
  // "検索開始"
  const HWND start = program.Button("\x8c\x9f\x8d\xf5\x8a\x4a\x8e\x6e");
  ASSERT_NE(start, nullptr);
  PostMessageA(start, BM_CLICK, 0, 0);
  // The folders' file is written last, once the search has walked the folder.
  const std::wstring folders = exe.substr(0, exe.rfind(L'\\')) + L"\\holder.rrk";
  for (int i = 0; i < 200 && GetFileAttributesW(folders.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
    Sleep(50);
  }
  EXPECT_NE(GetFileAttributesW(folders.c_str()), INVALID_FILE_ATTRIBUTES);
  PostMessageA(program.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0);
}

// Unpacked and run, the program writes its two history files beside itself
// and nothing else there or in the folder it searched; a new copy of the
// executable put over the old one, as an update does, finds the history.
TEST(ProgramFolder, ItWritesOnlyItsHistoryBesideItAndAnUpdateKeepsIt) {
  ASSERT_FALSE(programPath.empty()) << "usage: program_folder_tests KorvaneGrep.exe";
  korvane::test::TempFolder root;
  root.WriteFile("a.txt", "hit\r\n");
  // "展開" (unpacked): a Japanese name, as a user's folder has
  const std::wstring folder = WideOf(root.Path()) + L"\\\x5C55\x958B";
  const std::wstring exe = ProgramCopiedInto(folder);
  ASSERT_FALSE(exe.empty());

  SearchOnceAndClose(exe, WideOf(root.Path()));
  EXPECT_EQ(NamesIn(folder),
            (std::vector<std::wstring>{L"KorvaneGrep.exe", L"holder.rrk", L"str.rrk"}));
  EXPECT_EQ(NamesIn(WideOf(root.Path())), (std::vector<std::wstring>{L"a.txt", L"\x5C55\x958B"}));
  EXPECT_EQ(ReadWide(folder + L"\\str.rrk"), "hit\r\n");

  // The update: the new executable over the old one, the history left alone.
  ASSERT_TRUE(CopyFileW(WideOf(programPath).c_str(), exe.c_str(), FALSE));
  korvane::test::SetClipboardText("");
  {
    ProgramProcess program(exe, WideOf(root.Path()), SW_SHOWNORMAL);
    ASSERT_NE(program.Window(), nullptr);
    const std::vector<HWND> boxes = program.ComboBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(SendMessageA(boxes[0], CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(boxes[1], CB_GETCOUNT, 0, 0), 1);
    PostMessageA(program.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(program.ExitCode(), 0);
  }
  for (const wchar_t* name : {L"\\str.rrk", L"\\holder.rrk", L"\\KorvaneGrep.exe"}) {
    DeleteFileW((folder + name).c_str());
  }
  RemoveDirectoryW(folder.c_str());
}

// The program keeps nothing in the registry: it neither links to the
// registry's functions (advapi32) nor names them to look them up.
TEST(ProgramFile, UsesNoRegistryFunction) {
  ASSERT_FALSE(programPath.empty()) << "usage: program_folder_tests KorvaneGrep.exe";
  std::ifstream in(programPath, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 0x40u);
  for (char& c : bytes) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* name : {"advapi32", "regsetvalue", "regcreatekey", "regdeletekey", "shsetvalue",
                           "shregset", "writeprofilestring", "writeprivateprofile"}) {
    EXPECT_EQ(bytes.find(name), std::string::npos) << name;
  }
  // Found where it is named: the search above reads the file right.
  EXPECT_NE(bytes.find("kernel32.dll"), std::string::npos);
}

// The executable carries no signature: its certificate table (the PE's
// security directory) is empty, so Windows shows no publisher for it.
TEST(ProgramFile, CarriesNoSignature) {
  ASSERT_FALSE(programPath.empty()) << "usage: program_folder_tests KorvaneGrep.exe";
  std::ifstream in(programPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 0x40u);
  ASSERT_EQ(bytes.substr(0, 2), "MZ");
  uint32_t header = 0;
  std::memcpy(&header, bytes.data() + 0x3c, sizeof header);
  ASSERT_EQ(bytes.substr(header, 4), std::string("PE\0\0", 4));
  IMAGE_NT_HEADERS64 nt{};
  ASSERT_GE(bytes.size(), header + sizeof nt);
  std::memcpy(&nt, bytes.data() + header, sizeof nt);
  ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  ASSERT_GT(nt.OptionalHeader.NumberOfRvaAndSizes,
            static_cast<DWORD>(IMAGE_DIRECTORY_ENTRY_SECURITY));
  const IMAGE_DATA_DIRECTORY& certificates =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
  EXPECT_EQ(certificates.VirtualAddress, 0u);
  EXPECT_EQ(certificates.Size, 0u);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1) programPath = argv[1];
  return RUN_ALL_TESTS();
}
