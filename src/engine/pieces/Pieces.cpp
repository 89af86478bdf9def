#include "engine/pieces/Pieces.h"

#include <algorithm>
#include <cstring>

#include "engine/pieces/ByteLoops.h"
#include "engine/simd/SimdLevel.h"
#include "engine/simd/SimdMasks.h"

namespace korvane {
namespace {

// Lines are checked for length a chunk at a time (see CountPiecesOfLines).
constexpr size_t kChunk = kLineFeedChunk;

int64_t PiecesOfLine(size_t lengthWithLineEnd) {
  return static_cast<int64_t>((lengthWithLineEnd + kMaxPieceLength - 1) / kMaxPieceLength);
}

// ---------------------------------------------------------------------------
// The first byte from `from` on that text mode acts on: a Ctrl-Z or a CR that
// goes. With kKeep, a CR goes only when the next of the bytes is not an LF.

template <bool kKeep>
size_t FindTextModeStop(Portable, const char* bytes, size_t from, size_t length) {
  for (size_t i = from; i < length; ++i) {
    if (bytes[i] == kCtrlZ) return i;
    if (bytes[i] == '\r' && !(kKeep && i + 1 < length && bytes[i + 1] == '\n')) return i;
  }
  return length;
}

#if defined(KORVANE_X86_SIMD)
template <bool kKeep>
size_t FindTextModeStop(Sse2, const char* bytes, size_t from, size_t length) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  size_t i = from;
  // With kKeep, a round also reads the byte after its 16.
  while (length - i >= 16 + kKeep) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    __m128i goes = _mm_cmpeq_epi8(v, cr);
    if constexpr (kKeep) {
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
      goes = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), goes);
    }
    const uint64_t mask = ByteMask(_mm_or_si128(goes, _mm_cmpeq_epi8(v, ctrlZ)));
    if (mask != 0) return i + LowestSetBit(mask);
    i += 16;
  }
  return FindTextModeStop<kKeep>(Portable{}, bytes, i, length);
}

template <bool kKeep>
KORVANE_AVX2 inline __m256i TextModeStops32(const char* at, __m256i cr, __m256i lf, __m256i ctrlZ) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i goes = _mm256_cmpeq_epi8(v, cr);
  if constexpr (kKeep) {
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    goes = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), goes);
  }
  return _mm256_or_si256(goes, _mm256_cmpeq_epi8(v, ctrlZ));
}

template <bool kKeep>
KORVANE_AVX2 size_t FindTextModeStop(Avx2, const char* bytes, size_t from, size_t length) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZ);
  size_t i = from;
  while (length - i >= 64 + kKeep) {
    const uint64_t mask = ByteMask(TextModeStops32<kKeep>(bytes + i, cr, lf, ctrlZ),
                                   TextModeStops32<kKeep>(bytes + i + 32, cr, lf, ctrlZ));
    if (mask != 0) return i + LowestSetBit(mask);
    i += 64;
  }
  return FindTextModeStop<kKeep>(Sse2{}, bytes, i, length);
}

// The stops among the 64 bytes at `at` as a mask, bit i for byte i.
template <bool kKeep>
KORVANE_AVX512 inline uint64_t TextModeStops64(const char* at, __m512i cr, __m512i lf,
                                               __m512i ctrlZ) {
  const __m512i v = _mm512_loadu_si512(at);
  __mmask64 goes = _mm512_cmpeq_epi8_mask(v, cr);
  if constexpr (kKeep) goes = _mm512_mask_cmpneq_epi8_mask(goes, _mm512_loadu_si512(at + 1), lf);
  return goes | _mm512_cmpeq_epi8_mask(v, ctrlZ);
}

// Every byte of the text goes through here before it is searched: two rounds
// of 64 bytes share one test, as most rounds find nothing.
template <bool kKeep>
KORVANE_AVX512 size_t FindTextModeStop(Avx512, const char* bytes, size_t from, size_t length) {
  const __m512i cr = _mm512_set1_epi8('\r');
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i ctrlZ = _mm512_set1_epi8(kCtrlZ);
  size_t i = from;
  while (length - i >= 128 + kKeep) {
    const uint64_t low = TextModeStops64<kKeep>(bytes + i, cr, lf, ctrlZ);
    const uint64_t high = TextModeStops64<kKeep>(bytes + i + 64, cr, lf, ctrlZ);
    if ((low | high) != 0) return i + (low != 0 ? LowestSetBit(low) : 64 + LowestSetBit(high));
    i += 128;
  }
  if (length - i >= 64 + kKeep) {
    const uint64_t mask = TextModeStops64<kKeep>(bytes + i, cr, lf, ctrlZ);
    if (mask != 0) return i + LowestSetBit(mask);
    i += 64;
  }
  return FindTextModeStop<kKeep>(Sse2{}, bytes, i, length);
}
#endif

template <bool kKeep>
size_t FindTextModeStop(const char* bytes, size_t from, size_t length) {
  return AtActiveSimdLevel(
      [&](auto level) { return FindTextModeStop<kKeep>(level, bytes, from, length); });
}

// When CRs before LFs stay, the cheaper search for every CR goes first: text
// without CRs never needs the look at the byte after each one. Once a CR LF
// turns up, the text most likely has them throughout.
size_t FindStopKeepingLineEnds(const char* bytes, size_t from, size_t length) {
  const size_t at = FindTextModeStop<false>(bytes, from, length);
  const bool keptCr = at + 1 < length && bytes[at] == '\r' && bytes[at + 1] == '\n';
  return keptCr ? FindTextModeStop<true>(bytes, at + 2, length) : at;
}

template <bool kKeep>
size_t FindStop(const char* bytes, size_t from, size_t length) {
  return kKeep ? FindStopKeepingLineEnds(bytes, from, length)
               : FindTextModeStop<false>(bytes, from, length);
}

#if defined(KORVANE_X86_SIMD)
// Shuffles that drop byte k of 16 and move the bytes after it down by one;
// the one for k = 16 keeps all.
struct DropByteShuffles {
  alignas(16) unsigned char control[17][16];
  constexpr DropByteShuffles() : control() {
    for (int k = 0; k <= 16; ++k) {
      for (int i = 0; i < 16; ++i) {
        control[k][i] = static_cast<unsigned char>(i < k ? i : (i + 1 < 16 ? i + 1 : 15));
      }
    }
  }
};
constexpr DropByteShuffles kDropByte;

KORVANE_AVX2 inline __m128i DropByte(__m128i half, int k) {
  return _mm_shuffle_epi8(half,
                          _mm_load_si128(reinterpret_cast<const __m128i*>(kDropByte.control[k])));
}

// Drops the bytes of `half` marked in `marks`; the kept bytes come first. One
// shuffle, which keeps all when nothing is marked, serves the usual case
// without a branch; further marks (blank CR LF lines) take one more each.
KORVANE_AVX2 inline __m128i DropBytes(__m128i half, unsigned marks) {
  int k = __builtin_ctz(marks | 0x10000);
  half = DropByte(half, k);
  // The marks above k have moved down by one.
  marks = (marks >> k >> 1) << k;
  while (marks != 0) {
    k = __builtin_ctz(marks);
    half = DropByte(half, k);
    marks = (marks >> k >> 1) << k;
  }
  return half;
}

// Moves the bytes from `in` on down to `out`, 32 at a time, leaving out the
// CRs that go, until less than a round is left or a round holds a Ctrl-Z.
// Each round stores only over bytes it has already loaded: out <= in.
template <bool kKeep>
KORVANE_AVX2 void DropCrsAvx2(char* bytes, size_t& inOut, size_t& outOut, size_t length) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZ);
  size_t in = inOut, out = outOut;
  while (length - in >= 32 + kKeep) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + in));
    const __m256i isCtrlZ = _mm256_cmpeq_epi8(v, ctrlZ);
    if (!_mm256_testz_si256(isCtrlZ, isCtrlZ)) break;
    __m256i goes = _mm256_cmpeq_epi8(v, cr);
    if constexpr (kKeep) {
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + in + 1));
      goes = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), goes);
    }
    const auto marks = static_cast<uint32_t>(_mm256_movemask_epi8(goes));
    const unsigned lowMarks = marks & 0xFFFF, highMarks = marks >> 16;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + out),
                     DropBytes(_mm256_castsi256_si128(v), lowMarks));
    out += 16 - static_cast<size_t>(__builtin_popcount(lowMarks));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + out),
                     DropBytes(_mm256_extracti128_si256(v, 1), highMarks));
    out += 16 - static_cast<size_t>(__builtin_popcount(highMarks));
    in += 32;
  }
  inOut = in;
  outOut = out;
}
#endif

template <bool kKeep>
size_t ApplyTextModeTo(char* bytes, size_t length, bool& endOfText) {
  size_t in = FindStop<kKeep>(bytes, 0, length);
  size_t out = in;
  while (in < length) {
    if (bytes[in] == kCtrlZ) {
      endOfText = true;
      break;
    }
    // A CR that goes. The bytes are moved down only behind the search, which
    // therefore still sees what follows each CR as it was read. Once one CR
    // has gone, every byte after it moves: with AVX2, many at a time, whatever
    // they hold.
    ++in;
#if defined(KORVANE_X86_SIMD)
    if (ActiveSimdLevel() >= SimdLevel::kAvx2) DropCrsAvx2<kKeep>(bytes, in, out, length);
#endif
    const size_t next = FindStop<kKeep>(bytes, in, length);
    std::memmove(bytes + out, bytes + in, next - in);
    out += next - in;
    in = next;
  }
  return out;
}

// Pieces of the line [lineStart, lineEnd], lineEnd being its LF.
int64_t PiecesOfLineEndingAt(const char* lineStart, const char* lineEnd) {
  const bool keptCr = lineEnd > lineStart && lineEnd[-1] == '\r';
  return PiecesOfLine(lineEnd + 1 - lineStart - (keptCr ? 1 : 0));
}

// Pieces in [text, text + length), which ends in a line feed. A line of up to
// 1022 bytes is one piece. Counting line feeds a chunk at a time is exact as
// long as every chunk holds one: then no line is longer than 1023 bytes. A
// chunk without one sits inside a line of 512 bytes or more, which is counted
// exactly.
int64_t CountPiecesOfLines(const char* text, size_t length) {
  const char* const end = text + length;
  const char* p = text;
  const char* lineStart = text;  // of the line running through p, once needed
  int64_t pieces = 0;
  for (;;) {
    const char* stop = CountLineFeedsOfChunks(p, end, pieces);
    const bool advanced = stop != p;
    p = stop;
    if (static_cast<size_t>(end - p) < kChunk) break;
    // The chunk at p holds no line feed. If the chunk before it was counted, its
    // last line feed starts the line that runs through p.
    if (advanced) lineStart = FindLastByte(p - kChunk, kChunk, '\n') + 1;
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
    // The range ends in a line feed, so one is always found.
    pieces += PiecesOfLineEndingAt(lineStart, lineEnd);
    p = lineStart = lineEnd + 1;
  }
  // The line running into this tail began less than a chunk before it.
  return pieces + static_cast<int64_t>(CountByte(p, end - p, '\n'));
}

}  // namespace

size_t ApplyTextMode(char* bytes, size_t length, bool& endOfText, bool keepLineEndCRs) {
  return keepLineEndCRs ? ApplyTextModeTo<true>(bytes, length, endOfText)
                        : ApplyTextModeTo<false>(bytes, length, endOfText);
}

int64_t CountPieces(const char* text, size_t length) {
  const char* lastLineEnd = FindLastByte(text, length, '\n');
  const char* lastLineStart = lastLineEnd ? lastLineEnd + 1 : text;
  const int64_t completeLines = lastLineEnd ? CountPiecesOfLines(text, lastLineStart - text) : 0;
  // The unfinished line after the last line feed holds no CR.
  return completeLines + PiecesOfLine(text + length - lastLineStart);
}

const char* PieceEnd(const char* piece, const char* end) {
  return PieceEndFrom(piece, piece, end);
}

const char* PieceEndFrom(const char* piece, const char* from, const char* end) {
  const size_t limit = std::min<size_t>(end - piece, kMaxPieceLength);
  const char* lineFeed = static_cast<const char*>(std::memchr(from, '\n', piece + limit - from));
  if (lineFeed) return lineFeed + 1;
  // A kept CR at the limit takes no room, so its LF still fits.
  if (limit == kMaxPieceLength && piece[limit - 1] == '\r') return piece + limit + 1;
  return piece + limit;
}

size_t EndOfCompletePieces(const char* text, size_t length) {
  const char* lastLineEnd = FindLastByte(text, length, '\n');
  const size_t lineStart = lastLineEnd ? lastLineEnd + 1 - text : 0;
  return lineStart + (length - lineStart) / kMaxPieceLength * kMaxPieceLength;
}

}  // namespace korvane
