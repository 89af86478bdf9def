// Scans files for the search text, piece by piece in the text-mode view, and
// reports every piece that holds it, as its matcher says. Files are read in large blocks and the
// search runs over whole blocks; piece boundaries and numbers are worked out
// only around the places where the text occurs.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "engine/codepage/CaseFolding.h"
#include "engine/find/AdaptiveFilter.h"
#include "engine/find/Matcher.h"
#include "engine/folders/FileSystem.h"
#include "engine/hits/HitSink.h"
#include "engine/pieces/Pieces.h"

namespace korvane {

class LineScanner {
 public:
  static constexpr size_t kDefaultBlockSize = 256 * 1024;

  // Asks `matcher`, which may be shared with other scanners and must outlive
  // this one. The scanner's filter plan fits the text it reads, by `filterRule`.
  LineScanner(FileSystem& fileSystem, const Matcher& matcher, size_t blockSize = kDefaultBlockSize,
              const AdaptiveFilter::Rule& filterRule = {});
  // With a matcher of its own, for a scan of a few files.
  LineScanner(FileSystem& fileSystem, std::string_view searchText, bool caseSensitive,
              const CaseFolding& folding, size_t blockSize = kDefaultBlockSize,
              const AdaptiveFilter::Rule& filterRule = {});

  // Reports the file's matching pieces to `sink`, and tells it the end of
  // every block searched, the last one included; the scan leaves the file
  // where the sink says to stop there. A file that cannot be opened gives
  // nothing; a failed read ends the file. Errors thrown by the sink pass
  // through, and the file is closed on the way out.
  void SearchFile(const std::string& path, HitSink& sink);

 private:
  // Searches [text, text + length) of the buffer, which starts at a piece start and ends
  // at a piece boundary. `piecesBefore` counts the file's pieces before it and
  // is advanced past the region when the text goes on after it.
  void ScanRegion(const char* text, size_t length, int64_t& piecesBefore, const std::string& path,
                  HitSink& sink, bool textGoesOn);
  void ReportEveryPiece(const char* text, size_t length, int64_t& piecesBefore,
                        const std::string& path, HitSink& sink);
  void Report(const char* piece, size_t pieceLength, int64_t number, const std::string& path,
              HitSink& sink);

  FileSystem& fileSystem_;
  const std::unique_ptr<const Matcher> ownMatcher_;  // when not shared
  const Matcher& matcher_;
  AdaptiveFilter filter_;  // kept from file to file: text read before tells of text to come
  std::string folded_;     // the matcher's room for folding
  const size_t blockSize_;

  // Reads land at a page boundary of the buffer: on some processors the
  // system's copy into a place that is not 32-byte aligned takes twice as long
  // (measured: 1.9x on a Zen 3 with a buffer 16 bytes past a page).
  static constexpr size_t kReadAlignment = 4096;
  // Before the place of the reads: room for the unfinished piece carried over.
  static constexpr size_t kCarryRoom = kReadAlignment;
  static_assert(kCarryRoom >= kMaxPieceLength && kCarryRoom % kReadAlignment == 0);
  struct AlignedDelete {
    void operator()(char* bytes) const {
      ::operator delete[](bytes, std::align_val_t{kReadAlignment});
    }
  };
  using Buffer = std::unique_ptr<char[], AlignedDelete>;
  Buffer AllocateBuffer() const;
  Buffer buffer_;
};

}  // namespace korvane
