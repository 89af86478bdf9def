#include "engine/folders/FolderSpec.h"

#include "engine/texts/ByteText.h"

namespace korvane {
namespace {

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != text.npos;
}

bool IsBackslashCharacter(std::string_view text, size_t start, size_t next) {
  return next - start == 1 && text[start] == '\\';
}

// Strips trailing backslashes (never the first byte) and appends exactly one.
std::string WithOneTrailingBackslash(std::string path, const CodePage& codePage) {
  const std::vector<size_t> starts = codePage.CharacterStarts(path);
  size_t end = path.size();
  for (size_t i = starts.size(); i > 1; --i) {
    if (!IsBackslashCharacter(path, starts[i - 1], end)) break;
    end = starts[i - 1];
  }
  path.resize(end);
  path += '\\';
  return path;
}

}  // namespace

FolderSpec ParseFolderText(std::string_view folderText, const CodePage& codePage) {
  std::string text(TrimBlanksAndControls(folderText));
  if (!HasWildcard(text)) text += "\\*.*";

  const size_t driveLength = (text.size() >= 2 && text[1] == ':') ? 2 : 0;
  const std::string_view afterDrive = std::string_view(text).substr(driveLength);
  const size_t lastSeparator = codePage.FindLastSingleByte(afterDrive, "\\/");
  const size_t componentStart = lastSeparator == afterDrive.npos ? 0 : lastSeparator + 1;
  const std::string_view lastComponent = afterDrive.substr(componentStart);

  std::string_view folderPart = afterDrive.substr(0, componentStart);
  std::string mask(lastComponent);
  if (lastComponent == "." || lastComponent == "..") {
    // A dot component names a folder, never files.
    folderPart = afterDrive;
    mask.clear();
  }

  std::string working = text.substr(0, driveLength);
  working += folderPart;
  if (!folderPart.empty() && folderPart.back() != '\\' && folderPart.back() != '/') {
    // The folder part cannot end in the second byte of a double-byte character
    // here: it ends in a separator, or it is a dot component.
    working += '\\';
  }
  return FolderSpec{WithOneTrailingBackslash(std::move(working), codePage), std::move(mask)};
}

std::string FolderOfPath(std::string_view path, const CodePage& codePage) {
  const std::vector<size_t> starts = codePage.CharacterStarts(path);
  // The single-byte character at character index k, or 0 for a double-byte one.
  auto singleByteAt = [&](size_t k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : path.size();
    return end - starts[k] == 1 ? path[starts[k]] : '\0';
  };
  size_t keep = 0;  // bytes of the path that name its folder
  for (size_t k = starts.size(); k > 0; --k) {
    const char c = singleByteAt(k - 1);
    if (c != '\\' && c != ':') continue;
    keep = starts[k - 1] + 1;
    // The backslash goes, unless it follows a colon or another backslash, as
    // in a drive's root.
    const char before = k >= 2 ? singleByteAt(k - 2) : '\0';
    if (c == '\\' && before != ':' && before != '\\') --keep;
    break;
  }
  return std::string(path.substr(0, keep));
}

}  // namespace korvane
