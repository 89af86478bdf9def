/*
 * Reads a history file's bytes into entries, writes entries back as lines, and puts together the
 * file's path and the messages for its errors.
 */
#include "engine/history/History.h"

#include "engine/folders/FolderSpec.h"
#include "engine/texts/ByteText.h"
#include "engine/texts/EngineTexts.h"

namespace korvane {

std::vector<std::string> ParseHistory(std::string_view bytes) {
  const std::string_view text = UpToFirstNul(bytes);
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    // An empty line gives an empty entry: "a", LF, LF, "b" is read as "a", "" and "b".
    entries.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // CR LF is one end
    start = i + 1;
  }
  // Only a last line without a line end is still to be added; after "a" CR LF, `start` equals the
  // size and nothing is.
  if (start < text.size()) entries.emplace_back(text.substr(start));
  return entries;
}

std::string FormatHistory(const std::vector<std::string>& entries) {
  std::string content;
  for (const std::string& entry : entries) {
    content += entry;
    content += "\r\n";
  }
  return content;
}

std::string HistoryFilePath(std::string_view executablePath, std::string_view name,
                            const CodePage& codePage) {
  return FolderOfPath(executablePath, codePage) + "\\" + std::string(name);
}

std::string CannotOpenMessage(std::string_view path) {
  return kFileBeforePath + std::string(path) + kCannotOpenAfter;
}

std::string CannotCreateMessage(std::string_view path) {
  return kFileBeforePath + std::string(path) + kCannotCreateAfter;
}

std::string WriteErrorMessage() {
  return kWriteError;
}

}  // namespace korvane
