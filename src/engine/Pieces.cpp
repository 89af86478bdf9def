#include "Pieces.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {
namespace {

int64_t PiecesOfLine(size_t lengthWithLineEnd) {
  return static_cast<int64_t>((lengthWithLineEnd + kMaxPieceLength - 1) / kMaxPieceLength);
}

// Pieces in [text, text + length), which ends in a line feed. A line of up to
// 1022 bytes is one piece. Counting line feeds in 512-byte chunks is exact as
// long as every chunk holds one: then no line is longer than 1023 bytes. A
// chunk without a line feed sits inside a long line, which is counted exactly.
int64_t CountPiecesOfLines(const char* text, size_t length) {
  constexpr size_t kChunk = 512;
  const char* const end = text + length;
  const char* lineStart = text;  // start of the line that ends the last chunk
  const char* p = text;
  int64_t pieces = 0;
  while (static_cast<size_t>(end - p) >= kChunk) {
    const size_t lineEnds = CountByte(p, kChunk, '\n');
    if (lineEnds != 0) {
      pieces += static_cast<int64_t>(lineEnds);
      lineStart = FindLastByte(p, kChunk, '\n') + 1;
      p += kChunk;
      continue;
    }
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
    // The range ends in a line feed, so one is always found.
    pieces += PiecesOfLine(lineEnd + 1 - lineStart);
    p = lineStart = lineEnd + 1;
  }
  // The line running into this tail began less than 512 bytes before it.
  return pieces + static_cast<int64_t>(CountByte(p, end - p, '\n'));
}

}  // namespace

size_t ApplyTextMode(char* bytes, size_t length, bool& endOfText) {
  if (const void* ctrlZ = std::memchr(bytes, kCtrlZ, length)) {
    length = static_cast<const char*>(ctrlZ) - bytes;
    endOfText = true;
  }
  char* const end = bytes + length;
  char* cr = static_cast<char*>(std::memchr(bytes, '\r', length));
  if (cr == nullptr) return length;
  char* out = cr;
  for (const char* in = cr + 1; in < end;) {
    const char* next = static_cast<const char*>(std::memchr(in, '\r', end - in));
    if (next == nullptr) next = end;
    std::memmove(out, in, next - in);
    out += next - in;
    in = next + 1;
  }
  return out - bytes;
}

int64_t CountPieces(const char* text, size_t length) {
  const char* lastLineEnd = FindLastByte(text, length, '\n');
  const char* lastLineStart = lastLineEnd ? lastLineEnd + 1 : text;
  const int64_t completeLines = lastLineEnd ? CountPiecesOfLines(text, lastLineStart - text) : 0;
  return completeLines + PiecesOfLine(text + length - lastLineStart);
}

size_t EndOfCompletePieces(const char* text, size_t length) {
  const char* lastLineEnd = FindLastByte(text, length, '\n');
  const size_t lineStart = lastLineEnd ? lastLineEnd + 1 - text : 0;
  return lineStart + (length - lineStart) / kMaxPieceLength * kMaxPieceLength;
}

const char* FindLastByte(const char* text, size_t length, char byte) {
#if defined(__GLIBC__)
  return static_cast<const char*>(memrchr(text, byte, length));
#else
  for (size_t i = length; i > 0; --i) {
    if (text[i - 1] == byte) return text + i - 1;
  }
  return nullptr;
#endif
}

size_t CountByte(const char* text, size_t length, char byte) {
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(byte);
  while (length - i >= 16) {
    // Per-lane counters of at most 255 rounds, then summed.
    const size_t rounds = std::min<size_t>((length - i) / 16, 255);
    __m128i lanes = _mm_setzero_si128();
    for (size_t r = 0; r < rounds; ++r, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, wanted));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < length; ++i) count += text[i] == byte;
  return count;
}

}  // namespace korvane
