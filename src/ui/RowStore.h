// The rows of the result list, stored compactly: texts live in large chunks
// that never move, and a row's caption is stored once for a run of rows with
// the same caption (all the rows of one file). A million rows cost a few tens
// of megabytes and no reallocation copies. No OS header.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace korvane::ui {

class RowStore {
 public:
  // `tag` is a few bits the rows' owner keeps with the row (what it needs to
  // draw the row); it costs no memory.
  void Add(std::string_view caption, std::string_view first, std::string_view second,
           uint8_t tag = 0);
  void Clear();
  size_t Count() const { return rows_.size(); }

  std::string_view Caption(size_t row) const;
  // Sub-item 0 or 1: the row's second and third column.
  std::string_view SubItem(size_t row, int index) const;
  uint8_t Tag(size_t row) const { return rows_[row].tag; }

  // Rows `first` to `last` (not included) as text: the three columns
  // separated by tabs, every row followed by `lineEnd`. TextSize is the
  // number of bytes WriteText writes; it returns the end of what it wrote.
  size_t TextSize(size_t first, size_t last, std::string_view lineEnd) const;
  char* WriteText(size_t first, size_t last, std::string_view lineEnd, char* out) const;

  // Runs of rows with one caption, in row order: what a search over the
  // captions needs to look at each run once.
  size_t RunCount() const { return captions_.size(); }
  size_t RunOfRow(size_t row) const { return rows_[row].caption; }
  size_t FirstRowOfRun(size_t run) const { return captions_[run].firstRow; }
  std::string_view CaptionOfRun(size_t run) const {
    return {captions_[run].data, captions_[run].length};
  }

 private:
  struct Text {
    const char* data;
    uint32_t length;
    uint32_t firstRow;  // the first row of the run that shows this caption
  };
  struct Row {
    uint32_t caption;  // index into captions_
    uint32_t firstLength;
    uint32_t secondLength;
    uint8_t tag;        // in what would be padding before the pointer
    const char* texts;  // first then second, back to back
  };
  static_assert(sizeof(void*) != 8 || sizeof(Row) == 24, "a row stays 24 bytes");

  const char* Store(std::string_view a, std::string_view b);

  static constexpr size_t kChunkSize = 1 << 20;
  std::vector<std::unique_ptr<char[]>> chunks_;  // owns every text
  char* current_ = nullptr;                      // the chunk being filled
  size_t currentUsed_ = 0;
  std::vector<Text> captions_;
  std::deque<Row> rows_;
};

}  // namespace korvane::ui
