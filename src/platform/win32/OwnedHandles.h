// Owners of the system's handles: each closes its handle when it goes, on
// every way out, an error or a failed allocation included.
#pragma once

#include <windows.h>

#include <utility>

namespace korvane {

template <BOOL(WINAPI* CloseFunction)(HANDLE)>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (Valid()) CloseFunction(handle_);
  }
  OwnedHandle(OwnedHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }
  // Closes now; reports whether the system closed it.
  bool Close() { return Valid() && CloseFunction(std::exchange(handle_, INVALID_HANDLE_VALUE)); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A directory enumeration of FindFirstFileA.
using FindHandle = OwnedHandle<FindClose>;
// A file of CreateFileA.
using FileHandle = OwnedHandle<CloseHandle>;

}  // namespace korvane
