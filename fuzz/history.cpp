// The history file parser on any bytes: it reads within them (the sanitizers
// watch), its entries are the lines counted independently here, and writing
// them back and reading that again gives the same entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/history/History.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "history: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> entries = korvane::ParseHistory(bytes);

  // The lines of the text before the first NUL, by a plain count: CR LF ends
  // one line, a lone CR or LF one each, and a last line without an end counts.
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  size_t lines = 0;
  std::string withoutLineEnds;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      ++lines;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      withoutLineEnds += text[i];
    }
  }
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') ++lines;
  if (entries.size() != lines) Fail("entry count differs from the line count");

  std::string joined;
  size_t formattedLength = 0;
  for (const std::string& entry : entries) {
    if (entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      Fail("an entry holds a line end or NUL");
    }
    joined += entry;
    formattedLength += entry.size() + 2;
  }
  if (joined != withoutLineEnds) Fail("entries are not the text without its line ends");

  const std::string formatted = korvane::FormatHistory(entries);
  if (formatted.size() != formattedLength) Fail("formatted size is not the sum of len + 2");
  for (size_t at = 0, k = 0; k < entries.size(); at += entries[k].size() + 2, ++k) {
    if (formatted.compare(at, entries[k].size(), entries[k]) != 0 ||
        formatted.compare(at + entries[k].size(), 2, "\r\n") != 0) {
      Fail("formatted text is not each entry followed by CR LF");
    }
  }
  if (korvane::ParseHistory(formatted) != entries) Fail("format then parse changes the entries");
  return 0;
}
