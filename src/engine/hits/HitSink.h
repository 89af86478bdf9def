// The interface that receives result rows.
#pragma once

#include "engine/hits/SearchHit.h"

namespace korvane {

class HitChunk;

// Receives hits a chunk at a time, in the order they were found: what the
// delivery of a search on several threads hands on.
class ChunkSink {
 public:
  virtual ~ChunkSink() = default;
  virtual void AddChunk(HitChunk&& chunk) = 0;
};

// Receives hits in the order they are found, one by one as a scan finds them
// or a chunk at a time. The views are valid only during Add.
class HitSink : public ChunkSink {
 public:
  virtual void Add(const SearchHit& hit) = 0;
  // Hits found one after the other, handed on together; a sink that can keep
  // them as they are takes the chunk, any other gets them one by one.
  void AddChunk(HitChunk&& chunk) override;
  // The scanner has searched a block of a file (the last one included): hits
  // held back until now should go on, so that a long file streams. False:
  // the sink takes no more (its search is stopping), and the scan leaves the
  // file. Errors are thrown, not said here.
  virtual bool EndOfBlock() { return true; }
};

}  // namespace korvane
