/*
 * Makes a uniquely named folder under the system's temporary directory, fills it on request and
 * deletes the whole tree in the destructor. Each path has two forms: system calls get root_ joined
 * with kSeparator, while callers get path_ with backslashes on every platform. The platform
 * branches supply the separator, the creation of one folder, the removal and the unique root; the
 * members at the end are written once on top of them.
 */
#include "TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace korvane::test {
namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';

// The result is dropped because MakeFolder calls this for every leading part of a path, and some
// of those usually exist already.
void CreateOneFolder(const std::string& path) {
  CreateDirectoryA(path.c_str(), nullptr);
}

// Works depth first, since RemoveDirectoryA takes only an empty folder.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = folder + "\\" + name;
      // DeleteFileA refuses a read-only file, so the attributes are reset first. The tests below
      // still see the old ones, which were copied into `found`.
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link: removed itself, never followed (it may lead anywhere,
        // back up this very tree too).
        if (!RemoveDirectoryA(child.c_str())) DeleteFileA(child.c_str());
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(find, &found));
    // An open search handle would keep the folder from going away.
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

std::string MakeUniqueRoot() {
  char temp[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof temp, temp);
  // A result above MAX_PATH is the size the buffer would have needed, not a length written to it.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
  std::string base(temp, length);
  if (base.back() == '\\') base.pop_back();
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = base + "\\kg-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount()) + "-" + std::to_string(attempt);
    // Creation fails when the name is taken, so success means the folder is new; otherwise the
    // next attempt number gives another name.
    if (CreateDirectoryA(candidate.c_str(), nullptr)) return candidate;
    if (attempt > 1000) throw std::runtime_error("cannot create a temporary folder");
  }
}
#else
constexpr char kSeparator = '/';

void CreateOneFolder(const std::string& path) {
  mkdir(path.c_str(), 0755);
}

void RemoveTree(const std::string& folder) {
  std::error_code ignored;
  // Tests may have taken permissions away; give them back so that all goes.
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions follows a link and would alter its target. For a real folder the rights
    // come back before the increment that descends into it.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(folder, ignored);
}

std::string MakeUniqueRoot() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so `pattern` then holds
  // the real name.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kg-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}
#endif

std::string ToSystemRelative(std::string_view relative) {
  std::string converted(relative);
  for (char& c : converted) {
    if (c == '/') c = kSeparator;
  }
  return converted;
}

}  // namespace

// root_ is declared before path_, so it is ready when path_ is built from it.
TempFolder::TempFolder() : root_(MakeUniqueRoot()), path_(root_ + "\\") {}

TempFolder::~TempFolder() {
  RemoveTree(root_);
}

std::string TempFolder::PathOf(std::string_view relative) const {
  std::string path = path_;
  for (char c : relative) path += (c == '/') ? '\\' : c;
  return path;
}

std::string TempFolder::MakeFolder(std::string_view relative) const {
  // Split at the caller's slashes: in code page 932 a backslash byte may be the
  // second byte of a character (表 is 0x95 0x5C), never a separator.
  for (size_t i = 0; i <= relative.size(); ++i) {
    // "a/b/c" creates "a" at i = 1, "a/b" at i = 3 and the whole path at the end, so parents come
    // first.
    if (i == relative.size() || relative[i] == '/') {
      CreateOneFolder(root_ + kSeparator + ToSystemRelative(relative.substr(0, i)));
    }
  }
  return PathOf(relative);
}

std::string TempFolder::WriteFile(std::string_view relative, std::string_view bytes) const {
  const size_t slash = relative.rfind('/');
  if (slash != relative.npos) MakeFolder(relative.substr(0, slash));
  const std::string systemPath = root_ + kSeparator + ToSystemRelative(relative);
  // Binary mode keeps Windows from writing "\n" as "\r\n".
  FILE* file = std::fopen(systemPath.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + systemPath);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; it also reports bytes
  // that failed only when flushed.
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + systemPath);
  return PathOf(relative);
}

}  // namespace korvane::test
