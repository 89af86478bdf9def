/*
 * Runs a search in one of two ways. With one thread, the walk and the scan take turns on the
 * calling thread and hits go straight to the sink. Otherwise a StartedSearch owns the inputs and
 * the search text, and passes its calls on to an OrderedSearch, whose threads find the hits that
 * the caller then takes by delivering.
 */
#include "engine/search/FolderSearch.h"

#include <algorithm>

#include "engine/folders/FolderWalk.h"
#include "engine/scan/LineScanner.h"
#include "engine/search/OrderedSearch.h"
#include "engine/search/StoppableFileSystem.h"

namespace korvane {
namespace {

// Once a stop is requested, files the walk still names are passed over without being opened.
class ScanEachFile final : public WalkVisitor {
 public:
  ScanEachFile(LineScanner& scanner, HitSink& sink, const StopRequest& stop)
      : scanner_(scanner), sink_(sink), stop_(stop) {}
  void SearchFile(const std::string& path) override {
    if (!stop_.Requested()) scanner_.SearchFile(path, sink_);
  }

 private:
  LineScanner& scanner_;
  HitSink& sink_;
  const StopRequest& stop_;
};

}  // namespace

// A count of 0 gives 1, so there is always a thread to search with.
unsigned DefaultSearchThreads(unsigned usableProcessors) {
  return std::clamp(usableProcessors, 1u, kMaxSearchThreads);
}

FolderSearch::FolderSearch(FileSystem& fileSystem, FolderSearchInputs inputs,
                           const CaseFolding& folding, unsigned threads, SearchLimits limits)
    : fileSystem_(fileSystem),
      inputs_(std::move(inputs)),
      searchText_(
          std::make_shared<const Matcher>(inputs_.SearchText, inputs_.CaseSensitive, folding)),
      threads_(std::clamp(threads, 1u, kMaxSearchThreads)),
      limits_(limits) {}

// The started search is a temporary that lives until Deliver has returned or thrown, so its
// threads are joined before Run is left. It needs no `ready` call, as Deliver does its own
// waiting.
SearchEnd FolderSearch::Run(HitSink& sink, const StopRequest& stop) {
  if (threads_ == 1) return RunOnThisThread(sink, stop);
  return Start(nullptr, &stop)->Deliver(sink);
}

std::unique_ptr<StartedSearch> FolderSearch::Start(std::function<void()> ready,
                                                   const StopRequest* alsoStopOn) const {
  return std::make_unique<StartedSearch>(fileSystem_, inputs_, searchText_, threads_, limits_,
                                         std::move(ready), alsoStopOn);
}

StartedSearch::StartedSearch(FileSystem& fileSystem, FolderSearchInputs inputs,
                             std::shared_ptr<const Matcher> searchText, unsigned threads,
                             const SearchLimits& limits, std::function<void()> ready,
                             const StopRequest* alsoStopOn)
    : inputs_(std::move(inputs)),
      searchText_(std::move(searchText)),
      search_(std::make_unique<OrderedSearch>(fileSystem, inputs_, *searchText_, threads, limits,
                                              std::move(ready))) {
  // Subscribed before the threads start, so that no request falls between the two. As the last
  // member, following_ is destroyed before search_, which its callback uses.
  if (alsoStopOn) following_.emplace(*alsoStopOn, [this] { RequestStop(); });
  search_->Start();
}

// Defined here, where OrderedSearch is a complete type, as the unique_ptr needs to delete it.
StartedSearch::~StartedSearch() = default;

SearchEnd StartedSearch::Deliver(ChunkSink& sink) {
  return search_->Deliver(sink);
}

StartedSearch::Delivery StartedSearch::DeliverReady(ChunkSink& sink, size_t mostRows) {
  return search_->DeliverReady(sink, mostRows);
}

bool StartedSearch::AllFound() {
  return search_->AllFound();
}

void StartedSearch::RequestStop() {
  search_->RequestStop();
}

void StartedSearch::End() {
  search_->End();
}

SearchEnd StartedSearch::HowItEnded() const {
  return search_->HowItEnded();
}

SearchEnd FolderSearch::RunOnThisThread(HitSink& sink, const StopRequest& stop) {
  StoppableFileSystem files(fileSystem_, stop);
  LineScanner scanner(files, *searchText_);
  // Hits go to the sink as they are found: on one thread, nothing is gained
  // by packing them first (they would be copied once more).
  ScanEachFile visitor(scanner, sink, stop);
  FolderWalk(files, inputs_.IncludeSubfolders, visitor).Walk(inputs_.StartFolder, inputs_.Mask);
  // A stop requested after the last file was scanned still counts as Stopped.
  return stop.Requested() ? SearchEnd::Stopped : SearchEnd::Finished;
}

}  // namespace korvane
