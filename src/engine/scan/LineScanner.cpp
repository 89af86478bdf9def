#include "engine/scan/LineScanner.h"

#include <cstring>

#include "engine/pieces/ByteLoops.h"
#include "engine/pieces/Pieces.h"
#include "engine/scan/MatchMarks.h"
#include "engine/texts/ByteText.h"

namespace korvane {
LineScanner::LineScanner(FileSystem& fileSystem, const Matcher& matcher, size_t blockSize,
                         const AdaptiveFilter::Rule& filterRule)
    : fileSystem_(fileSystem),
      matcher_(matcher),
      filter_(matcher_, filterRule),
      blockSize_(blockSize == 0 ? 1 : blockSize) {}

LineScanner::LineScanner(FileSystem& fileSystem, std::string_view searchText, bool caseSensitive,
                         const CaseFolding& folding, size_t blockSize,
                         const AdaptiveFilter::Rule& filterRule)
    : fileSystem_(fileSystem),
      ownMatcher_(std::make_unique<Matcher>(searchText, caseSensitive, folding)),
      matcher_(*ownMatcher_),
      filter_(matcher_, filterRule),
      blockSize_(blockSize == 0 ? 1 : blockSize) {}

void LineScanner::SearchFile(const std::string& path, HitSink& sink) {
  if (!matcher_.CanMatch()) return;
  std::unique_ptr<InputFile> file = fileSystem_.OpenForReading(path);
  if (!file) return;

  if (!buffer_) buffer_ = AllocateBuffer();
  // Every read lands at the same aligned place; the unfinished piece carried
  // from the block before is moved to just before it, so the text to search
  // is contiguous from `text` on.
  char* const readAt = buffer_.get() + kCarryRoom;
  char* text = readAt;
  int64_t piecesBefore = 0;
  for (;;) {
    const std::ptrdiff_t got = file->Read(readAt, blockSize_);
    bool endOfText = got <= 0;
    const size_t fresh = got > 0 ? static_cast<size_t>(got) : 0;
    const size_t length =
        (readAt - text) + ApplyTextMode(readAt, fresh, endOfText, matcher_.KeepsLineEndCRs());
    if (endOfText) {
      // After a failed read, the unfinished piece is dropped.
      ScanRegion(text, got < 0 ? EndOfCompletePieces(text, length) : length, piecesBefore, path,
                 sink, false);
      sink.EndOfBlock();
      return;
    }
    const size_t complete = EndOfCompletePieces(text, length);
    ScanRegion(text, complete, piecesBefore, path, sink, true);
    if (!sink.EndOfBlock()) return;
    const size_t carried = length - complete;
    std::memmove(readAt - carried, text + complete, carried);
    text = readAt - carried;
  }
}

LineScanner::Buffer LineScanner::AllocateBuffer() const {
  // Left uninitialised: a small file then touches only the pages it fills.
  return Buffer(static_cast<char*>(
      ::operator new[](kCarryRoom + blockSize_, std::align_val_t{kReadAlignment})));
}

void LineScanner::ScanRegion(const char* text, size_t length, int64_t& piecesBefore,
                             const std::string& path, HitSink& sink, bool textGoesOn) {
  if (length == 0) return;
  if (matcher_.MatchesEveryPiece()) return ReportEveryPiece(text, length, piecesBefore, path, sink);

  // Everything before `counted` is counted into `piecesBefore`; it is always
  // the start of a piece.
  size_t counted = 0;
  size_t from = 0;
  filter_.BeforeText(text, length);
  for (;;) {
    const size_t at = matcher_.Find(filter_.Plan(), text, length, from, filter_.Tally());
    if (at == Matcher::npos) break;

    const char* lastLineFeed = FindLastByte(text + counted, at - counted, '\n');
    const size_t lineStart = lastLineFeed ? lastLineFeed + 1 - text : counted;
    // Where rows come thick, the line after a row is often the next row's.
    if (lineStart != counted) piecesBefore += CountPieces(text + counted, lineStart - counted);
    // Within a line, pieces follow each other every kMaxPieceLength bytes.
    const size_t pieceInLine = (at - lineStart) / kMaxPieceLength;
    const size_t pieceStart = lineStart + pieceInLine * kMaxPieceLength;
    // The line holds no line feed before the place.
    const size_t pieceEnd = PieceEndFrom(text + pieceStart, text + at, text + length) - text;
    piecesBefore += static_cast<int64_t>(pieceInLine);
    counted = pieceStart;

    if (!matcher_.HoldsAt(text + pieceStart, pieceEnd - pieceStart, at - pieceStart, folded_)) {
      from = at + 1;
      continue;
    }
    const size_t textLength = UpToFirstNul({text + pieceStart, pieceEnd - pieceStart}).size();
    if (at + matcher_.Length() <= pieceStart + textLength) {
      Report(text + pieceStart, textLength, piecesBefore + 1, path, sink);
    }
    ++piecesBefore;
    counted = from = pieceEnd;
  }
  // The pieces after the last row found are counted only for the rows of the
  // text to come: in the file's last region (in most files the only one)
  // nobody needs them.
  if (textGoesOn) piecesBefore += CountPieces(text + counted, length - counted);
  filter_.AfterText(text, length);
}

void LineScanner::ReportEveryPiece(const char* text, size_t length, int64_t& piecesBefore,
                                   const std::string& path, HitSink& sink) {
  const char* piece = text;
  const char* const end = text + length;
  while (piece < end) {
    const char* pieceEnd = PieceEnd(piece, end);
    const size_t textLength = UpToFirstNul({piece, static_cast<size_t>(pieceEnd - piece)}).size();
    Report(piece, textLength, ++piecesBefore, path, sink);
    piece = pieceEnd;
  }
}

void LineScanner::Report(const char* piece, size_t pieceLength, int64_t number,
                         const std::string& path, HitSink& sink) {
  const std::string_view kept(piece, pieceLength);
  // `text` has to be a view into `kept`: TrimmedEdges subtracts their data pointers to learn how
  // much was trimmed.
  const std::string_view text = TrimBlanksAndControls(kept);
  sink.Add(SearchHit{path, number, text, TrimmedEdges(matcher_.Pattern(), kept, text)});
}

}  // namespace korvane
