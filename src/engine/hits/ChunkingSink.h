// Gathers a worker's hits into chunks and passes each on whole: when it is
// full, and at the end of every block the scanner has searched (so that the
// start of a long file does not wait for its end). Downstream, a chunk takes
// one lock where a hit at a time would take one each. Once a chunk is refused
// (the search is stopping), the hits after it are dropped and the end of the
// block says to stop.
#pragma once

#include <functional>
#include <utility>

#include "engine/hits/HitChunk.h"
#include "engine/hits/HitSink.h"

namespace korvane {

class ChunkingSink final : public HitSink {
 public:
  // False: the chunk is refused, and so is everything after it.
  using Send = std::function<bool(HitChunk&&)>;

  ChunkingSink(size_t chunkBytes, Send send) : chunkBytes_(chunkBytes), send_(std::move(send)) {}

  void Add(const SearchHit& hit) override {
    if (refused_) return;
    chunk_.Add(hit);
    if (chunk_.Bytes() >= chunkBytes_) Flush();
  }
  bool EndOfBlock() override {
    Flush();
    return !refused_;
  }

 private:
  void Flush() {
    if (chunk_.Empty() || refused_) return;
    HitChunk full = std::move(chunk_);
    chunk_ = HitChunk();
    refused_ = !send_(std::move(full));
  }

  const size_t chunkBytes_;
  const Send send_;
  HitChunk chunk_;
  bool refused_ = false;
};

}  // namespace korvane
