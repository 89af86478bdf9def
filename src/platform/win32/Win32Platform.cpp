// Windows: the engine's byte strings go to the ANSI ("A") functions as they are,
// so names, the code page and the lower-casing are all the system's own, in its
// ANSI code page. Only disk files are read, so that a pipe or a device reached
// through a typed path can never block the walk.
#include <windows.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "FoundAttributes.h"
#include "OwnedHandles.h"
#include "platform/Platform.h"

namespace korvane {
namespace {

// The find data's attributes are passed on as they are.
static_assert(kAttributeReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT &&
              kAttributeDirectory == FILE_ATTRIBUTE_DIRECTORY);

class Win32Enumeration final : public DirectoryEnumeration {
 public:
  // `first` is what FindFirstFileA found; the first Next() delivers it.
  Win32Enumeration(FindHandle find, const WIN32_FIND_DATAA& first)
      : find_(std::move(find)), found_(first) {}

  bool Next(DirectoryEntry& entry) override {
    if (finished_) return false;
    if (havePending_) {
      havePending_ = false;
    } else if (!FindNextFileA(find_.Get(), &found_)) {
      // ERROR_NO_MORE_FILES or a failure part-way: either way nothing more comes.
      finished_ = true;
      return false;
    }
    entry.Name = found_.cFileName;
    entry.Attributes = found_.dwFileAttributes;
    return true;
  }

 private:
  FindHandle find_;
  WIN32_FIND_DATAA found_;
  bool havePending_ = true;
  bool finished_ = false;
};

class Win32InputFile final : public InputFile {
 public:
  explicit Win32InputFile(FileHandle file) : file_(std::move(file)) {}

  std::ptrdiff_t Read(char* buffer, size_t capacity) override {
    const DWORD request = static_cast<DWORD>(std::min<size_t>(capacity, MAXDWORD));
    DWORD got = 0;
    if (!ReadFile(file_.Get(), buffer, request, &got, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(got);
  }

 private:
  FileHandle file_;
};

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    // The system matches the wildcards, against 8.3 aliases too, whatever the
    // information asked for: the basic information leaves out only the alias
    // itself, which nothing here reads, and a large fetch takes a folder's
    // entries in fewer, bigger calls to the file system.
    WIN32_FIND_DATAA found;
    FindHandle find(FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return nullptr;
    return std::make_unique<Win32Enumeration>(std::move(find), found);
  }

  bool HasAttributes(const std::string& path) override {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    // A folder opens only with backup semantics; no access is asked for, only
    // the information about it, and nobody else is denied anything meanwhile.
    const FileHandle handle(
        CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!handle || !GetFileInformationByHandle(handle.Get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return std::nullopt;
    }
    return FolderIdentity{
        information.dwVolumeSerialNumber,
        static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
  }

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    // Sharing deletion too: a search never makes another program's rename or
    // delete of a file fail while it reads the file.
    FileHandle file(CreateFileA(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file || GetFileType(file.Get()) != FILE_TYPE_DISK) return nullptr;
    return std::make_unique<Win32InputFile>(std::move(file));
  }
};

bool ConvertsToOneCharacter(const char* bytes, int length) {
  WCHAR wide[2];
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, length, wide, 2) == 1;
}

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() {
  return std::make_unique<Win32FileSystem>();
}

bool IsFolder(const std::string& path) {
  if (const std::optional<DWORD> attributes = FoundAttributes(path)) {
    return (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  const bool driveRoot = path.size() == 3 && path[1] == ':' && path[2] == '\\';
  return driveRoot && GetDriveTypeA(path.c_str()) >= DRIVE_REMOVABLE;
}

std::string CurrentDirectory() {
  // The size asked for includes the terminating zero; the length copied does not.
  std::string path(GetCurrentDirectoryA(0, nullptr), '\0');
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data());
  path.resize(length < path.size() ? length : 0);
  return path;
}

unsigned UsableProcessors() {
  // The mask covers the process's processor group; a process whose threads
  // span groups has none, and may then use every active processor.
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  return std::max<unsigned>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 1u);
}

std::chrono::nanoseconds ProcessorTimeOfThisProcess() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return {};
  const auto ticks = [](const FILETIME& time) {  // of 100 ns
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

const CodePage& AnsiCodePage() {
  static const CodePage codePage = [] {
    const UINT ansi = GetACP();
    std::array<bool, 256> leadBytes;
    for (int b = 0; b < 256; ++b) {
      leadBytes[b] = IsDBCSLeadByteEx(ansi, static_cast<BYTE>(b)) != FALSE;
    }
    return CodePage(leadBytes);
  }();
  return codePage;
}

CaseFolding BuildAnsiCaseFolding() {
  const CodePage& codePage = AnsiCodePage();
  std::array<unsigned char, 256> single;
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    if (!codePage.IsLeadByte(static_cast<unsigned char>(b))) CharLowerBuffA(&byte, 1);
    single[b] = static_cast<unsigned char>(byte);
  }

  // Only double-byte characters that lower-case to another well-formed
  // double-byte character: the folding must keep every length and boundary.
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  for (int lead = 0; lead < 256; ++lead) {
    if (!codePage.IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char original[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (!ConvertsToOneCharacter(original, 2)) continue;
      char lower[2] = {original[0], original[1]};
      CharLowerBuffA(lower, 2);
      if (lower[0] == original[0] && lower[1] == original[1]) continue;
      if (!codePage.IsLeadByte(static_cast<unsigned char>(lower[0]))) continue;
      if (!ConvertsToOneCharacter(lower, 2)) continue;
      pairs.emplace_back(static_cast<uint16_t>(lead << 8 | trail),
                         static_cast<uint16_t>(static_cast<unsigned char>(lower[0]) << 8 |
                                               static_cast<unsigned char>(lower[1])));
    }
  }
  return CaseFolding(codePage, single, pairs);
}

const CaseFolding& AnsiCaseFolding() {
  static const CaseFolding folding = BuildAnsiCaseFolding();
  return folding;
}

}  // namespace korvane
