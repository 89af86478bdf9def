// Files held in memory, for tests of the scanner: a memory tree with files
// only, each named by its bare name; reads return at most a given number of
// bytes, and a read can be made to fail at a given offset.
#pragma once

#include <memory>
#include <string>

#include "support/MemoryTree.h"

namespace korvane::test {

class MemoryFileSystem final : public MemoryTree {
 public:
  void Add(const std::string& name, std::string bytes, size_t failAt = kNever) {
    Node& file = AddFile(Root(), name, std::move(bytes));
    file.FailAt = failAt;
    file.ReadLimit = readLimit_;
  }
  // For every file, those added before too.
  void SetReadLimit(size_t limit) {
    readLimit_ = limit;
    for (const auto& file : Root().Children) file->ReadLimit = limit;
  }
  int OpenFiles() const { return openFiles; }

  bool HasAttributes(const std::string& name) override {
    return MemoryTree::HasAttributes(RootPath() + name);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override {
    return MemoryTree::OpenForReading(RootPath() + name);
  }

 private:
  size_t readLimit_ = kNever;
};

}  // namespace korvane::test
