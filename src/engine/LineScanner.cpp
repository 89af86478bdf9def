#include "LineScanner.h"

#include <algorithm>
#include <cstring>

#include "ByteLoops.h"
#include "ByteText.h"
#include "Pieces.h"

namespace korvane {
namespace {

std::string PreparePattern(std::string_view searchText, bool caseSensitive,
                           const CaseFolding& folding) {
  const std::string_view text = UpToFirstNul(searchText);
  return caseSensitive ? std::string(text) : folding.Fold(text);
}

// A piece holds no CR and no Ctrl-Z, at most one line feed (its last byte),
// and at most kMaxPieceLength bytes.
bool PieceCanHold(std::string_view pattern) {
  const size_t lineFeed = pattern.find('\n');
  return pattern.size() <= kMaxPieceLength && pattern.find('\r') == pattern.npos &&
         pattern.find(kCtrlZ) == pattern.npos &&
         (lineFeed == pattern.npos || lineFeed == pattern.size() - 1);
}

}  // namespace

LineScanner::LineScanner(FileSystem& fileSystem, std::string_view searchText, bool caseSensitive,
                         const CaseFolding& folding, size_t blockSize)
    : fileSystem_(fileSystem),
      folding_(folding),
      pattern_(PreparePattern(searchText, caseSensitive, folding)),
      canMatch_(PieceCanHold(pattern_)),
      keepLineEndCRs_(pattern_.find('\n') == std::string::npos),
      blockSize_(blockSize == 0 ? 1 : blockSize) {
  if (!canMatch_ || pattern_.empty()) return;
  if (caseSensitive || folding.IsAsciiLettersOnly()) {
    finder_.emplace(pattern_, !caseSensitive);
  } else {
    candidates_.emplace(pattern_, folding);
  }
}

void LineScanner::SearchFile(const std::string& path, HitSink& sink) {
  if (!canMatch_) return;
  std::unique_ptr<InputFile> file = fileSystem_.OpenForReading(path);
  if (!file) return;

  // Room for one block after the carried start of an unfinished piece. It is
  // left uninitialised: a small file then touches only the pages it fills.
  if (!buffer_) buffer_.reset(new char[BufferSize()]);
  size_t carried = 0;
  int64_t piecesBefore = 0;
  for (;;) {
    const std::ptrdiff_t got = file->Read(buffer_.get() + carried, blockSize_);
    bool endOfText = got <= 0;
    const size_t fresh = got > 0 ? static_cast<size_t>(got) : 0;
    const size_t length =
        carried + ApplyTextMode(buffer_.get() + carried, fresh, endOfText, keepLineEndCRs_);
    if (endOfText) {
      // After a failed read, the unfinished piece is dropped.
      ScanRegion(got < 0 ? EndOfCompletePieces(buffer_.get(), length) : length, piecesBefore, path,
                 sink);
      return;
    }
    const size_t complete = EndOfCompletePieces(buffer_.get(), length);
    ScanRegion(complete, piecesBefore, path, sink);
    carried = length - complete;
    std::memmove(buffer_.get(), buffer_.get() + complete, carried);
  }
}

void LineScanner::ScanRegion(size_t length, int64_t& piecesBefore, const std::string& path,
                             HitSink& sink) {
  if (length == 0) return;
  if (pattern_.empty()) return ReportEveryPiece(length, piecesBefore, path, sink);

  const char* const text = buffer_.get();
  // Everything before `counted` is counted into `piecesBefore`; it is always
  // the start of a piece.
  size_t counted = 0;
  size_t from = 0;
  for (;;) {
    const size_t at =
        candidates_ ? candidates_->Find(text, length, from) : finder_->Find(text, length, from);
    if (at == SubstringFinder::npos) break;

    const char* lastLineFeed = FindLastByte(text + counted, at - counted, '\n');
    const size_t lineStart = lastLineFeed ? lastLineFeed + 1 - text : counted;
    piecesBefore += CountPieces(text + counted, lineStart - counted);
    // Within a line, pieces follow each other every kMaxPieceLength bytes.
    const size_t pieceInLine = (at - lineStart) / kMaxPieceLength;
    const size_t pieceStart = lineStart + pieceInLine * kMaxPieceLength;
    const size_t pieceEnd = PieceEnd(text + pieceStart, text + length) - text;
    piecesBefore += static_cast<int64_t>(pieceInLine);
    counted = pieceStart;

    if (at + pattern_.size() > pieceEnd) {
      from = at + 1;  // runs over the cut of a long line: not in this piece
      continue;
    }
    if (candidates_ &&
        !FoldsIntoPattern(text + pieceStart, pieceEnd - pieceStart, at - pieceStart)) {
      from = at + 1;
      continue;
    }
    const size_t textLength = UpToFirstNul({text + pieceStart, pieceEnd - pieceStart}).size();
    if (at + pattern_.size() <= pieceStart + textLength) {
      Report(text + pieceStart, textLength, piecesBefore + 1, path, sink);
    }
    ++piecesBefore;
    counted = from = pieceEnd;
  }
  piecesBefore += CountPieces(text + counted, length - counted);
}

bool LineScanner::FoldsIntoPattern(const char* piece, size_t pieceLength, size_t offset) {
  // Characters start at the piece's start and after every byte that cannot
  // begin a double-byte character: such a byte is a character of its own or
  // ends one. So the folding can start at the last such byte before `offset`
  // and give what the piece folded as a whole gives from there on.
  const CodePage& characters = folding_.Characters();
  size_t start = offset;
  while (start > 0 && characters.IsLeadByte(static_cast<unsigned char>(piece[start - 1]))) --start;
  // The place's last byte may begin a character that the piece goes on with:
  // folded as a whole, that character can change the byte, so the folding
  // takes in the byte after it as well.
  const size_t end = std::min(offset + pattern_.size() + 1, pieceLength);
  folded_.resize(end - start);
  folding_.FoldPieces(piece + start, end - start, folded_.data());
  return std::string_view(folded_).substr(offset - start, pattern_.size()) == pattern_;
}

void LineScanner::ReportEveryPiece(size_t length, int64_t& piecesBefore, const std::string& path,
                                   HitSink& sink) {
  const char* piece = buffer_.get();
  const char* const end = piece + length;
  while (piece < end) {
    const char* pieceEnd = PieceEnd(piece, end);
    const size_t textLength = UpToFirstNul({piece, static_cast<size_t>(pieceEnd - piece)}).size();
    Report(piece, textLength, ++piecesBefore, path, sink);
    piece = pieceEnd;
  }
}

void LineScanner::Report(const char* piece, size_t pieceLength, int64_t number,
                         const std::string& path, HitSink& sink) {
  sink.Add(SearchHit{path, number, TrimBlanksAndControls({piece, pieceLength})});
}

}  // namespace korvane
