#include "Win32HistoryFiles.h"

#include "FoundAttributes.h"
#include "OwnedHandles.h"
#include "platform/Platform.h"

namespace korvane {

std::string Win32HistoryFiles::ExecutablePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut off: try a larger buffer
  }
}

bool Win32HistoryFiles::FileExists(const std::string& path) {
  const std::optional<DWORD> attributes = FoundAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string Win32HistoryFiles::ReadAll(const std::string& path) {
  // Others may read the file meanwhile, nobody may write it.
  const FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw HistoryError(CannotOpenMessage(path));
  std::string content;
  char block[65536];
  DWORD got = 0;
  for (;;) {
    if (!ReadFile(file.Get(), block, sizeof block, &got, nullptr)) {
      throw HistoryError(CannotOpenMessage(path));
    }
    if (got == 0) return content;
    content.append(block, got);
  }
}

bool Win32HistoryFiles::WriteAll(HANDLE file, std::string_view content) {
  DWORD written = 0;
  return WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
         written == content.size();
}

// The new content goes to a file of its own beside the old one, which it
// replaces only once complete: a failed write leaves the old history, and
// other instances see either the old or the new file.
void Win32HistoryFiles::Replace(const std::string& path, std::string_view content) {
  const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  // Removed again, once closed, unless it has become the history file.
  struct Leftover {
    const std::string& path;
    bool kept = false;
    ~Leftover() {
      if (!kept) DeleteFileA(path.c_str());
    }
  } leftover{temporary};
  FileHandle file(CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw HistoryError(CannotCreateMessage(path));
  const bool written = WriteAll(file.Get(), content) && FlushFileBuffers(file.Get());
  file.Reset();
  if (!written) throw HistoryError(WriteErrorMessage());
  if (!MoveFileExA(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw HistoryError(CannotCreateMessage(path));
  }
  leftover.kept = true;
}

std::unique_ptr<HistoryFiles> CreateHistoryFiles() {
  return std::make_unique<Win32HistoryFiles>();
}

}  // namespace korvane
