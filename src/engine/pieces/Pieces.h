// The text-mode view of a file: carriage returns are dropped, the first Ctrl-Z
// ends the file, and the text is read in pieces: up to and including the next
// line feed, but never more than kMaxPieceLength bytes.
//
// So that CR LF text need not be moved, the scanner may leave in place a CR
// that stands directly before an LF. The functions below that take a text
// allow such CRs in it (and no other CR); a kept CR takes no room in a piece.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

constexpr size_t kMaxPieceLength = 1023;
constexpr char kCtrlZ = 0x1A;

// Applies the text-mode rules to freshly read bytes in place. Returns the new
// length; sets `endOfText` when a Ctrl-Z was found (it and all after it go).
// With `keepLineEndCRs`, a CR directly followed by an LF within the bytes
// stays; a CR that is the last of the bytes always goes.
size_t ApplyTextMode(char* bytes, size_t length, bool& endOfText, bool keepLineEndCRs = false);

// The number of pieces that begin in [text, text + length). `text` is the start
// of a piece and `text + length` a piece boundary or the end of the text.
int64_t CountPieces(const char* text, size_t length);

// The end of the piece that starts at `piece`, in a text that ends at `end`
// (a piece boundary or the end of the text).
const char* PieceEnd(const char* piece, const char* end);
// The same for a piece known to hold no line feed before `from` (at most
// kMaxPieceLength - 1 bytes after `piece`): the search for it starts there.
const char* PieceEndFrom(const char* piece, const char* from, const char* end);

// The end of the last complete piece in [text, text + length), `text` being the
// start of a piece: the bytes after it may still grow into a longer piece.
size_t EndOfCompletePieces(const char* text, size_t length);

}  // namespace korvane
