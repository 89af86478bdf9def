// A file system that ends every enumeration and every file early once a stop
// is requested: a stopped search leaves a folder at its next entry and a file
// at its next block, and closes them on its way out.
#pragma once

#include "engine/folders/FileSystem.h"
#include "engine/threads/StopRequest.h"

namespace korvane {

class StoppableFileSystem final : public FileSystem {
 public:
  StoppableFileSystem(FileSystem& inner, const StopRequest& stop) : inner_(inner), stop_(stop) {}

  bool Stopped() const { return stop_.Requested(); }

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override;
  bool HasAttributes(const std::string& path) override { return inner_.HasAttributes(path); }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    return inner_.IdentifyFolder(folder);
  }

 private:
  FileSystem& inner_;
  const StopRequest& stop_;
};

}  // namespace korvane
