// The one owner of every system handle in the program, in every layer:
// UniqueHandle<Handle, Close, None> holds one handle and closes it exactly
// once, when it goes or is given another, unless it was handed over.
//
//   Handle  what is held, copied freely (a number, a pointer, or a small
//           struct of what its closing needs: a device context and its window)
//   Close   the function that closes one, called with a Handle
//   None    a function giving the value that holds nothing (the
//           value-initialised Handle unless named: -1 for a descriptor)
//
// It knows no system: each layer names its own kinds of handle with it.
#pragma once

#include <utility>

namespace korvane {

template <typename Handle>
constexpr Handle ValueInitialised() noexcept {
  return Handle{};
}

template <typename Handle, auto Close, auto None = &ValueInitialised<Handle>>
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return !IsNone(handle_); }

  // Closes the handle held, if any, and holds `handle` from now on.
  void Reset(Handle handle = None()) noexcept {
    const Handle old = std::exchange(handle_, handle);
    if (!IsNone(old)) Close(old);
  }
  // Hands the handle over to whoever closes it from now on.
  Handle Release() noexcept { return std::exchange(handle_, None()); }
  // Closes the handle held (one must be), for a caller that wants the close
  // function's answer (closing a written file reports a failed write); it
  // then holds none.
  decltype(auto) CloseNow() noexcept { return Close(Release()); }

 private:
  static bool IsNone(const Handle& handle) noexcept { return handle == None(); }

  Handle handle_ = None();
};

}  // namespace korvane
