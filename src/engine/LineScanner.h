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
  void Report(const char* piece, size_t pieceLength, int64_t number, const std::string& path,
              HitSink& sink);

  FileSystem& fileSystem_;
  const CaseFolding& folding_;
  const bool foldIntoCopy_;    // case ignored and folding depends on more than A-Z
  const std::string pattern_;  // as it is looked for in the (folded) text
  const bool canMatch_;        // false when no piece can ever hold the pattern
  // CR LF is left as read: the pattern holds no LF, so it is found in such
  // text exactly where it is found with the CRs gone, and the pieces end in the
  // same places (see Pieces.h). The piece-wise folding counts every byte, so
  // it gets the text without CRs.
  const bool keepLineEndCRs_;
  std::optional<SubstringFinder> finder_;
  const size_t blockSize_;
  size_t BufferSize() const { return blockSize_ + kMaxPieceLength; }
  std::unique_ptr<char[]> buffer_;
  std::vector<char> folded_;
};

}  // namespace korvane
