/*
 * Keeps the rows' texts in chunks and hands out views into them. Add copies a row's texts through
 * Store and records pointers and lengths, so the views stay valid until Clear frees the chunks.
 * The texts have no terminating zero; their lengths alone bound them.
 */
#include "RowStore.h"

#include <cstring>

namespace korvane::ui {

const char* RowStore::Store(std::string_view a, std::string_view b) {
  const size_t size = a.size() + b.size();
  char* target;
  // Above 256 KiB. Shorter texts share chunks, so starting a new chunk wastes less than a quarter
  // of the old one.
  if (size > kChunkSize / 4) {
    // A long text gets a chunk of its own; the current chunk stays in use.
    chunks_.push_back(std::make_unique<char[]>(size));
    target = chunks_.back().get();
  } else {
    if (current_ == nullptr || kChunkSize - currentUsed_ < size) {
      chunks_.push_back(std::make_unique<char[]>(kChunkSize));
      current_ = chunks_.back().get();
      currentUsed_ = 0;
    }
    target = current_ + currentUsed_;
    currentUsed_ += size;
  }
  if (!a.empty()) std::memcpy(target, a.data(), a.size());
  if (!b.empty()) std::memcpy(target + a.size(), b.data(), b.size());
  return target;
}

void RowStore::Add(std::string_view caption, std::string_view first, std::string_view second,
                   uint8_t tag) {
  // Compared with the last caption alone: captions a, a, b, a make three runs, starting at rows 0,
  // 2 and 3.
  if (captions_.empty() ||
      std::string_view(captions_.back().data, captions_.back().length) != caption) {
    captions_.push_back(Text{Store(caption, {}), static_cast<uint32_t>(caption.size()),
                             static_cast<uint32_t>(rows_.size())});
  }
  rows_.push_back(Row{static_cast<uint32_t>(captions_.size() - 1),
                      static_cast<uint32_t>(first.size()), static_cast<uint32_t>(second.size()),
                      tag, Store(first, second)});
}

void RowStore::Clear() {
  rows_.clear();
  captions_.clear();
  chunks_.clear();
  current_ = nullptr;
  currentUsed_ = 0;
}

size_t RowStore::TextSize(size_t first, size_t last, std::string_view lineEnd) const {
  size_t size = 0;
  for (size_t row = first; row < last; ++row) {
    const Row& r = rows_[row];
    // The 2 counts the two tabs; this sum must stay in step with WriteText.
    size += captions_[r.caption].length + r.firstLength + r.secondLength + 2 + lineEnd.size();
  }
  return size;
}

// `out` must have room for TextSize bytes with the same arguments; no terminating zero is added.
char* RowStore::WriteText(size_t first, size_t last, std::string_view lineEnd, char* out) const {
  const auto put = [&out](std::string_view text) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  for (size_t row = first; row < last; ++row) {
    put(Caption(row));
    put("\t");
    put(SubItem(row, 0));
    put("\t");
    put(SubItem(row, 1));
    put(lineEnd);
  }
  return out;
}

std::string_view RowStore::Caption(size_t row) const {
  const Text& caption = captions_[rows_[row].caption];
  return {caption.data, caption.length};
}

std::string_view RowStore::SubItem(size_t row, int index) const {
  const Row& r = rows_[row];
  // The second text starts where the first ends; any index but 0 gives it.
  return index == 0 ? std::string_view(r.texts, r.firstLength)
                    : std::string_view(r.texts + r.firstLength, r.secondLength);
}

}  // namespace korvane::ui
