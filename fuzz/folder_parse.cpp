// Any text typed into the folder box must parse into a start folder that ends
// in a backslash of its own and a mask without a separator, in Shift-JIS and in
// a code page without double-byte characters alike.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codepage/CodePage.h"
#include "engine/folders/FolderSpec.h"

namespace {

using korvane::CodePage;
using korvane::FolderSpec;

[[noreturn]] void Fail(const char* what, std::string_view text, const CodePage& codePage,
                       const FolderSpec* parsed = nullptr) {
  std::fprintf(stderr, "folder_parse: %s (%s)\n  text: ", what,
               codePage.HasDoubleByteCharacters() ? "Shift-JIS" : "single-byte");
  for (unsigned char c : text) std::fprintf(stderr, "%02x ", c);
  if (parsed != nullptr) {
    std::fprintf(stderr, "\n  start: ");
    for (unsigned char c : parsed->StartFolder) std::fprintf(stderr, "%02x ", c);
    std::fprintf(stderr, "\n  mask: ");
    for (unsigned char c : parsed->Mask) std::fprintf(stderr, "%02x ", c);
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

// Character starts worked out here, apart from the code page's own walk, so
// that a mistake there cannot hide one in the parser.
std::vector<size_t> Starts(std::string_view text, const CodePage& codePage) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const bool lead = codePage.IsLeadByte(static_cast<unsigned char>(text[i]));
    i += lead && i + 1 < text.size() ? 2 : 1;
  }
  return starts;
}

bool HasSingleByte(std::string_view text, const CodePage& codePage, std::string_view bytes) {
  const std::vector<size_t> starts = Starts(text, codePage);
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    if (end - starts[k] == 1 && bytes.find(text[starts[k]]) != bytes.npos) return true;
  }
  return false;
}

void CheckParse(std::string_view text, const CodePage& codePage) {
  const FolderSpec parsed = korvane::ParseFolderText(text, codePage);

  const std::vector<size_t> starts = Starts(parsed.StartFolder, codePage);
  if (starts != codePage.CharacterStarts(parsed.StartFolder)) {
    Fail("CharacterStarts disagrees with a plain walk", text, codePage, &parsed);
  }
  if (starts.empty() || starts.back() != parsed.StartFolder.size() - 1 ||
      parsed.StartFolder.back() != '\\') {
    Fail("start folder does not end in a backslash character", text, codePage, &parsed);
  }
  if (HasSingleByte(parsed.Mask, codePage, "\\/"))
    Fail("mask holds a separator", text, codePage, &parsed);
  if (codePage.FindLastSingleByte(parsed.Mask, "\\/") != std::string_view::npos) {
    Fail("FindLastSingleByte and the plain walk disagree on the mask", text, codePage, &parsed);
  }

  // What the parser gives back is a text it reads the same way, except for a
  // text without a folder: its start folder "\" comes back as "\\", as typing
  // "\*.txt" gives.
  if (parsed.StartFolder == "\\") return;
  const FolderSpec again = korvane::ParseFolderText(parsed.StartFolder + parsed.Mask, codePage);
  if (again.StartFolder != parsed.StartFolder || again.Mask != parsed.Mask) {
    Fail("parsing the parsed text gives something else", text, codePage, &parsed);
  }
}

// The folder of a path is a prefix of it that ends on a character boundary,
// and what it leaves holds no separator beyond the one it may drop.
void CheckFolderOfPath(std::string_view path, const CodePage& codePage) {
  const std::string folder = korvane::FolderOfPath(path, codePage);
  if (folder.size() > path.size() || path.substr(0, folder.size()) != folder) {
    Fail("FolderOfPath is not a prefix of the path", path, codePage);
  }
  const std::vector<size_t> starts = Starts(path, codePage);
  if (folder.size() < path.size() &&
      std::find(starts.begin(), starts.end(), folder.size()) == starts.end()) {
    Fail("FolderOfPath cuts a double-byte character", path, codePage);
  }
  std::string_view rest = path.substr(folder.size());
  if (!rest.empty() && rest[0] == '\\') rest.remove_prefix(1);
  if (HasSingleByte(rest, codePage, "\\:")) {
    Fail("FolderOfPath leaves a separator after the folder", path, codePage);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const CodePage shiftJis = CodePage::ShiftJis();
  static const CodePage singleByte;
  for (const CodePage* codePage : {&shiftJis, &singleByte}) {
    CheckParse(text, *codePage);
    CheckFolderOfPath(text, *codePage);
  }
  return 0;
}
