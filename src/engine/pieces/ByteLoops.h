// The byte loops under the piece logic: counting and finding one byte value in
// a range, each in a portable, an SSE2 and an AVX2 version (the counts also in
// an AVX-512 one), the version picked by SimdLevel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// The number of occurrences of `byte` in [text, text + length).
size_t CountByte(const char* text, size_t length, char byte);

// Position of the last `byte` in [text, text + length), or nullptr.
const char* FindLastByte(const char* text, size_t length, char byte);

// Line feeds are counted a chunk of this many bytes at a time.
constexpr size_t kLineFeedChunk = 512;

// From `p` on, adds to `lineFeeds` the line feeds of every whole chunk up to
// the first chunk that holds none, or up to less than a chunk before `end`;
// returns where it stopped.
const char* CountLineFeedsOfChunks(const char* p, const char* end, int64_t& lineFeeds);

}  // namespace korvane
