// Hits kept compactly between the thread that finds them and the one that
// hands them on: texts back to back in one buffer, paths stored once for a
// run of hits of the same file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hits/SearchHit.h"

namespace korvane {

class HitChunk {
 public:
  void Add(const SearchHit& hit) {
    if (entries_.empty() || hit.Path != PathOf(entries_.back())) {
      pathOffset_ = Store(hit.Path);
      pathLength_ = static_cast<uint32_t>(hit.Path.size());
    }
    const size_t textOffset = Store(hit.LineText);
    entries_.push_back(Entry{hit.LineNumber, pathOffset_, pathLength_,
                             static_cast<uint32_t>(hit.LineText.size()), hit.MatchEdges,
                             textOffset});
  }

  bool Empty() const { return entries_.empty(); }
  size_t Count() const { return entries_.size(); }
  // What the chunk holds, roughly in bytes of memory.
  size_t Bytes() const { return texts_.size() + entries_.size() * sizeof(Entry); }

  SearchHit Hit(size_t index) const {
    const Entry& entry = entries_[index];
    return SearchHit{PathOf(entry), entry.LineNumber,
                     std::string_view(texts_.data() + entry.TextOffset, entry.TextLength),
                     static_cast<uint8_t>(entry.MatchEdges)};
  }

 private:
  struct Entry {
    int64_t LineNumber;
    size_t PathOffset;
    uint32_t PathLength;
    uint32_t TextLength : 30;  // a piece's text is at most 1023 bytes
    uint32_t MatchEdges : 2;
    size_t TextOffset;
  };

  std::string_view PathOf(const Entry& entry) const {
    return std::string_view(texts_.data() + entry.PathOffset, entry.PathLength);
  }
  size_t Store(std::string_view text) {
    const size_t offset = texts_.size();
    texts_.append(text);
    return offset;
  }

  std::string texts_;
  std::vector<Entry> entries_;
  size_t pathOffset_ = 0;
  uint32_t pathLength_ = 0;
};

}  // namespace korvane
