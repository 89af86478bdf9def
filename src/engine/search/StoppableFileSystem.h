// A file system that ends every enumeration and every file early once a stop
// is requested: a stopped search leaves a folder at its next entry and a file
// at its next block, and closes them on its way out.
#pragma once

#include "engine/folders/ForwardingFileSystem.h"
#include "engine/threads/StopRequest.h"

namespace korvane {

class StoppableFileSystem final : public ForwardingFileSystem {
 public:
  StoppableFileSystem(FileSystem& inner, const StopRequest& stop)
      : ForwardingFileSystem(inner), stop_(stop) {}

  bool Stopped() const { return stop_.Requested(); }

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override;
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;

 private:
  const StopRequest& stop_;
};

}  // namespace korvane
