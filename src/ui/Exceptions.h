// Errors raised by the window layer; their messages are shown by the
// application's error box. Messages are ANSI code page text.
#pragma once

#include <stdexcept>
#include <string>

namespace korvane::ui {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A list refused an entry.
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace korvane::ui
