#include "History.h"

#include "ByteText.h"
#include "FolderSpec.h"

namespace korvane {

std::vector<std::string> ParseHistory(std::string_view bytes) {
  const std::string_view text = UpToFirstNul(bytes);
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    entries.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // CR LF is one end
    start = i + 1;
  }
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

// The texts in Shift-JIS; %s stands for the path.
std::string CannotOpenMessage(std::string_view path) {
  // "ﾌｧｲﾙ %s は開けません" (file %s cannot be opened)
  return "\xcc\xa7\xb2\xd9 " + std::string(path) +
         " \x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1";
}

std::string CannotCreateMessage(std::string_view path) {
  // "ﾌｧｲﾙ %s を作成できません" (cannot create file %s)
  return "\xcc\xa7\xb2\xd9 " + std::string(path) +
         " \x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";
}

std::string WriteErrorMessage() {
  // "ｽﾄﾘｰﾑへの書き込みｴﾗｰ" (error writing to the stream)
  return "\xbd\xc4\xd8\xb0\xd1\x82\xd6\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\xb4\xd7\xb0";
}

}  // namespace korvane
