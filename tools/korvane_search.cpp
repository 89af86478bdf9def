// The search on the command line, as the benchmarks run it: walks a folder
// like the program does and writes every hit as "path:line:text".
//
//   korvane-search [-i] [-r] [-j N] [--in-flight N] [--listing-threads N]
//                  [--delay-us N] TEXT FOLDER
//
// -i ignores letter case, -r includes subfolders, -j sets the number of
// threads that scan (1 to 64; 1 runs the walk and the scan on one thread; by
// default one per processor the process may run on). The rows are the same for every -j.
// --in-flight fixes how many files are open and being read at once (by default
// the engine measures what pays off, up to 64).
// --listing-threads sets how many threads list folders ahead of the walk (by
// default as many as scan).
// --delay-us makes every listing, open and read wait that many microseconds
// first, as a network folder does. Hits
// go to stdout and nothing else does; the output is gathered in a large buffer so that writing
// a busy search costs little next to the search itself.
//
// On Windows the letter case is the system's (CharLowerBuffA). Elsewhere A-Z
// only, unless KORVANE_CODE_PAGE=932 is set: then as a Japanese Windows
// system lower-cases (the table in src/engine/codepage/CodePage932Lower.inc).
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "engine/codepage/CodePage932Folding.h"
#include "engine/folders/DelayingFileSystem.h"
#include "engine/folders/FolderSpec.h"
#include "engine/hits/HitSink.h"
#include "engine/search/FolderSearch.h"
#include "platform/Platform.h"

namespace {

using korvane::SearchHit;

class OutputFailed : public std::exception {
 public:
  const char* what() const noexcept override { return "cannot write the output"; }
};

class BufferedHitWriter final : public korvane::HitSink {
 public:
  static constexpr size_t kCapacity = 1 << 20;

  explicit BufferedHitWriter(std::FILE* out) : out_(out) {
    buffer_.resize(kCapacity);
    // Everything reaches stdio in big blocks already; its own buffer would
    // only add a copy.
    std::setvbuf(out_, nullptr, _IONBF, 0);
  }

  void Add(const SearchHit& hit) override {
    char number[24];
    const auto [numberEnd, ec] = std::to_chars(number, number + sizeof number, hit.LineNumber);
    (void)ec;  // 24 bytes hold any int64_t
    const std::string_view numberText(number, numberEnd - number);
    const size_t needed = hit.Path.size() + numberText.size() + hit.LineText.size() + 3;
    if (used_ + needed > buffer_.size()) {
      Flush();
      // Only a path far longer than any real one gets here.
      if (needed > buffer_.size()) buffer_.resize(needed);
    }
    char* at = buffer_.data() + used_;
    at = Append(at, hit.Path);
    *at++ = ':';
    at = Append(at, numberText);
    *at++ = ':';
    at = Append(at, hit.LineText);
    *at++ = '\n';
    used_ = at - buffer_.data();
  }

  void Flush() {
    if (used_ != 0 && std::fwrite(buffer_.data(), 1, used_, out_) != used_) throw OutputFailed();
    used_ = 0;
  }

 private:
  static char* Append(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }

  std::FILE* out_;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

int Usage() {
  std::fputs(
      "usage: korvane-search [-i] [-r] [-j N] [--in-flight N] [--listing-threads N] [--delay-us N]"
      " TEXT FOLDER\n"
#if !defined(_WIN32)
      "environment: KORVANE_CODE_PAGE=932 ignores case as a Japanese Windows system does\n"
#endif
      ,
      stderr);
  return 2;
}

const korvane::CaseFolding& Folding() {
#if !defined(_WIN32)
  const char* codePage = std::getenv("KORVANE_CODE_PAGE");
  if (codePage && std::string_view(codePage) == "932") return korvane::CodePage932Folding();
#endif
  return korvane::AnsiCaseFolding();
}

}  // namespace

int main(int argc, char** argv) {
  bool ignoreCase = false;
  bool subfolders = false;
  unsigned threads = korvane::DefaultSearchThreads(korvane::UsableProcessors());
  unsigned delay = 0;  // microseconds
  korvane::SearchLimits limits;
  limits.ProcessorTime = korvane::ProcessorTimeOfThisProcess;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0'; ++arg) {
    const std::string_view option = argv[arg];
    if (option == "--") {
      ++arg;
      break;
    }
    if (option == "--delay-us" || option == "--in-flight" || option == "--listing-threads") {
      if (++arg >= argc) return Usage();
      const std::string_view count = argv[arg];
      unsigned& value = option == "--delay-us"    ? delay
                        : option == "--in-flight" ? limits.FilesInFlight
                                                  : limits.ListingThreads;
      const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), value);
      if (ec != std::errc() || end != count.data() + count.size()) return Usage();
      if (option == "--in-flight") {
        if (value < 1 || value > korvane::kMostFilesInFlight) return Usage();
        limits.FixedFilesInFlight = true;
      }
      continue;
    }
    if (option.starts_with("-j")) {  // -j N or -jN
      if (option == "-j" && ++arg >= argc) return Usage();
      const std::string_view count = option == "-j" ? argv[arg] : option.substr(2);
      const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), threads);
      if (ec != std::errc() || end != count.data() + count.size() || threads < 1 ||
          threads > korvane::kMaxSearchThreads) {
        return Usage();
      }
      continue;
    }
    for (const char letter : option.substr(1)) {
      if (letter == 'i') {
        ignoreCase = true;
      } else if (letter == 'r') {
        subfolders = true;
      } else {
        return Usage();
      }
    }
  }
  if (argc - arg != 2) return Usage();
  const std::string_view text = argv[arg];
  const std::string_view folderText = argv[arg + 1];

#if defined(_WIN32)
  // The hits' bytes as they are: no CR before each line feed.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    const std::unique_ptr<korvane::FileSystem> system = korvane::CreateFileSystem();
    korvane::DelayingFileSystem delayed(*system, std::chrono::microseconds(delay));
    korvane::FileSystem* const fileSystem = delay > 0 ? &delayed : system.get();
    const korvane::FolderSpec start = korvane::ParseFolderText(folderText, korvane::AnsiCodePage());
    if (!fileSystem->HasAttributes(start.StartFolder)) {
      std::fprintf(stderr, "korvane-search: no such folder: %.*s\n",
                   static_cast<int>(folderText.size()), folderText.data());
      return 2;
    }
    BufferedHitWriter writer(stdout);
    korvane::FolderSearch search(
        *fileSystem,
        korvane::FolderSearchInputs{start.StartFolder, start.Mask, std::string(text), !ignoreCase,
                                    subfolders},
        Folding(), threads, limits);
    search.Run(writer);
    writer.Flush();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvane-search: %s\n", error.what());
    return 2;
  }
  return 0;
}
