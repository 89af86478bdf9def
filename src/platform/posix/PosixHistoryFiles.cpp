// The history files on Linux, for the engine's native build: beside the
// executable, replaced as a whole through a temporary file and a rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "OwnedHandles.h"
#include "platform/Platform.h"

namespace korvane {
namespace {

// Reads and replaces history files through plain system calls, holding no state between calls.
// Failures to read or replace a file reach the caller as HistoryError, while a missing executable
// path comes back as an empty string. Until the final rename in Replace, the old content stays
// readable under its own name.
class PosixHistoryFiles final : public HistoryFiles {
 public:
  std::string ExecutablePath() override {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminating zero, so its result sets the length; a failure (-1) gives an
    // empty string.
    path.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return path;
  }

  bool FileExists(const std::string& path) override {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
  }

  std::string ReadAll(const std::string& path) override {
    const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw HistoryError(CannotOpenMessage(path));
    std::string content;
    char block[65536];
    ssize_t got;
    // A read interrupted by a signal is tried again; 0 is the end of the file.
    while ((got = read(fd.Get(), block, sizeof block)) > 0 || (got < 0 && errno == EINTR)) {
      if (got > 0) content.append(block, static_cast<size_t>(got));
    }
    if (got < 0) throw HistoryError(CannotOpenMessage(path));
    return content;
  }

  void Replace(const std::string& path, std::string_view content) override {
    // In the same folder, since rename cannot cross file systems; the process id keeps two
    // processes off one temporary file.
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    FileDescriptor fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) throw HistoryError(CannotCreateMessage(path));
    // A short write counts as failed. fsync comes before the rename, so that a crash cannot leave
    // the final name on content not yet on disk.
    const bool written =
        write(fd.Get(), content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
        fsync(fd.Get()) == 0;
    // Closed even after a failed write, and checked, because some file systems report write errors
    // only at close.
    const bool closed = fd.CloseNow() == 0;
    if (!written || !closed) {
      unlink(temporary.c_str());
      throw HistoryError(WriteErrorMessage());
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
      unlink(temporary.c_str());
      throw HistoryError(CannotCreateMessage(path));
    }
  }
};

}  // namespace

std::unique_ptr<HistoryFiles> CreateHistoryFiles() {
  return std::make_unique<PosixHistoryFiles>();
}

}  // namespace korvane
