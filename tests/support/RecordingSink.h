// A sink that keeps every hit as text, for comparing runs.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/HitSink.h"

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

}  // namespace korvane::test
