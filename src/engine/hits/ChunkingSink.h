// Gathers a worker's hits into chunks and passes each on whole: when it is
// full, and at the end of every block the scanner has searched (so that the
// start of a long file does not wait for its end). Downstream, a chunk takes
// one lock where a hit at a time would take one each.
#pragma once

#include <functional>
#include <utility>

#include "engine/hits/HitChunk.h"
#include "engine/hits/HitSink.h"

namespace korvane {

class ChunkingSink final : public HitSink {
 public:
  using Send = std::function<void(HitChunk&&)>;

  ChunkingSink(size_t chunkBytes, Send send) : chunkBytes_(chunkBytes), send_(std::move(send)) {}

  void Add(const SearchHit& hit) override {
    chunk_.Add(hit);
    if (chunk_.Bytes() >= chunkBytes_) Flush();
  }
  void EndOfBlock() override { Flush(); }

 private:
  void Flush() {
    if (chunk_.Empty()) return;
    HitChunk full = std::move(chunk_);
    chunk_ = HitChunk();
    send_(std::move(full));
  }

  const size_t chunkBytes_;
  const Send send_;
  HitChunk chunk_;
};

}  // namespace korvane
