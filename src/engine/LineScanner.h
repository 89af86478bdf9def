// Scans files for the search text, piece by piece in the text-mode view, and
// reports every piece that holds it. Files are read in large blocks and the
// search runs over whole blocks; piece boundaries and numbers are worked out
// only around the places where the text occurs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CandidateFinder.h"
#include "CaseFolding.h"
#include "FileSystem.h"
#include "Pieces.h"
#include "SearchHit.h"
#include "SubstringFinder.h"

namespace korvane {

class LineScanner {
 public:
  static constexpr size_t kDefaultBlockSize = 256 * 1024;

  // The search text is taken up to its first NUL, untrimmed; when letter case
  // is ignored, it and every piece are lower-cased by `folding`.
  LineScanner(FileSystem& fileSystem, std::string_view searchText, bool caseSensitive,
              const CaseFolding& folding, size_t blockSize = kDefaultBlockSize);

  // Reports the file's matching pieces to `sink`. A file that cannot be opened
  // gives nothing; a failed read ends the file. Errors thrown by the sink pass
  // through, and the file is closed on the way out.
  void SearchFile(const std::string& path, HitSink& sink);

 private:
  // Searches [0, length) of the buffer, which starts at a piece start and ends
  // at a piece boundary. `piecesBefore` counts the file's pieces before it and
  // is advanced past the region.
  void ScanRegion(size_t length, int64_t& piecesBefore, const std::string& path, HitSink& sink);
  void ReportEveryPiece(size_t length, int64_t& piecesBefore, const std::string& path,
                        HitSink& sink);
  // True when the piece [piece, piece + pieceLength), lower-cased as it
  // would be alone, holds the pattern at `offset`, the pattern's end not
  // being beyond the piece's.
  bool FoldsIntoPattern(const char* piece, size_t pieceLength, size_t offset);
  void Report(const char* piece, size_t pieceLength, int64_t number, const std::string& path,
              HitSink& sink);

  FileSystem& fileSystem_;
  const CaseFolding& folding_;
  const std::string pattern_;  // as it is looked for in the (folded) text
  const bool canMatch_;        // false when no piece can ever hold the pattern
  // CR LF is left as read when the pattern holds no LF: it is then found in
  // such text exactly where it is found with the CRs gone, and the pieces end
  // in the same places (see Pieces.h).
  const bool keepLineEndCRs_;
  // Case-sensitive, or with A-Z the only letters that change: the pattern is
  // found in the text as read.
  std::optional<SubstringFinder> finder_;
  // Otherwise a character's lower case depends on where it starts, which only
  // its piece tells: places that may hold the pattern are found in the text as
  // read, and the text around each is folded and tested.
  std::optional<CandidateFinder> candidates_;
  std::string folded_;
  const size_t blockSize_;
  size_t BufferSize() const { return blockSize_ + kMaxPieceLength; }
  std::unique_ptr<char[]> buffer_;
};

}  // namespace korvane
