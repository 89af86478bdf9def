// A sink that keeps every hit as text, for comparing runs.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/hits/HitSink.h"
#include "engine/threads/StopRequest.h"

namespace korvane::test {

struct Row {
  std::string Path;
  int64_t LineNumber;
  std::string LineText;
  bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.Path << ":" << row.LineNumber << ":[" << row.LineText << "]";
}

class RecordingSink final : public HitSink {
 public:
  void Add(const SearchHit& hit) override {
    rows.push_back(Row{std::string(hit.Path), hit.LineNumber, std::string(hit.LineText)});
  }
  std::vector<Row> rows;
};

// Keeps hits as RecordingSink does, and at hit number `at` (from 0) requests
// the stop, or with no stop request throws: a search ended from its sink.
class InterruptingSink final : public HitSink {
 public:
  InterruptingSink(size_t at, StopRequest* stop) : at_(at), stop_(stop) {}
  void Add(const SearchHit& hit) override {
    if (rows.size() == at_) {
      if (!stop_) throw std::runtime_error("sink failed");
      stop_->Request();
    }
    rows.push_back(Row{std::string(hit.Path), hit.LineNumber, std::string(hit.LineText)});
  }
  std::vector<Row> rows;

 private:
  size_t at_;
  StopRequest* stop_;
};

}  // namespace korvane::test
