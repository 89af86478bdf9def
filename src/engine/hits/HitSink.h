// The interface that receives result rows.
#pragma once

#include "engine/hits/SearchHit.h"

namespace korvane {

class HitChunk;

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
