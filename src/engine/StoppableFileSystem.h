// A file system that ends every enumeration and every file early once a stop
// is requested: a stopped search leaves a folder at its next entry and a file
// at its next block, and closes them on its way out.
#pragma once

#include "FileSystem.h"
#include "StopRequest.h"

namespace korvane {

class StoppableFileSystem final : public FileSystem {
 public:
  // Either request stops it; `second` may be null.
  StoppableFileSystem(FileSystem& inner, const StopRequest& first,
                      const StopRequest* second = nullptr)
      : inner_(inner), first_(first), second_(second) {}

  bool Stopped() const { return first_.Requested() || (second_ && second_->Requested()); }

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override;
  bool HasAttributes(const std::string& path) override { return inner_.HasAttributes(path); }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;

 private:
  FileSystem& inner_;
  const StopRequest& first_;
  const StopRequest* second_;
};

}  // namespace korvane
