// One result row and the interface that receives rows.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

class HitChunk;

struct SearchHit {
  std::string_view Path;      // the file's path exactly as the walk built it
  int64_t LineNumber;         // the number of the piece in its file, from 1
  std::string_view LineText;  // the piece up to its first NUL, trimmed of bytes <= 0x20
};

// Receives hits in the order they are found. The views are valid only during Add.
class HitSink {
 public:
  virtual ~HitSink() = default;
  virtual void Add(const SearchHit& hit) = 0;
  // Hits found one after the other, handed on together; a sink that can keep
  // them as they are takes the chunk, any other gets them one by one.
  virtual void AddChunk(HitChunk&& chunk);
  // The scanner has searched a block of a file (the last one included): hits
  // held back until now should go on, so that a long file streams.
  virtual void EndOfBlock() {}
};

}  // namespace korvane
