/*
 * Unpacks a chunk into single Add calls, in order.
 */
#include "engine/hits/HitSink.h"

#include "engine/hits/HitChunk.h"

namespace korvane {

void HitSink::AddChunk(HitChunk&& chunk) {
  for (size_t i = 0; i < chunk.Count(); ++i) Add(chunk.Hit(i));
}

}  // namespace korvane
