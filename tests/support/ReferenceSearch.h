// The folder search done the plain way: a recursive walk over the file
// system's listings (the files the mask names, then the subfolders), each
// file read whole and scanned by the reference scan; a subfolder that is the
// same folder as one on the way down (by the file system's identity) is not
// walked again. The walk and the reads are its own, not the engine's: what a
// search on one thread must give.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingSink.h"
#include "ReferenceFolding.h"
#include "ReferenceScan.h"
#include "engine/folders/FileSystem.h"
#include "engine/search/SearchTypes.h"

namespace korvane::test {

struct ReferenceRows {
  struct File {
    std::string Path;
    std::vector<Row> Rows;
    bool MayEndEarly = false;  // a read failed part-way
  };
  std::vector<File> Files;
  std::optional<std::string> Error;  // what ends the search, if anything does

  // Every file's rows in walk order.
  std::vector<Row> All() const {
    std::vector<Row> rows;
    for (const File& file : Files) rows.insert(rows.end(), file.Rows.begin(), file.Rows.end());
    return rows;
  }

  // True when `rows` are the files' rows in order (those of a file that may
  // end early: a first part of them).
  bool Matches(const std::vector<Row>& rows) const {
    size_t next = 0;
    for (const File& file : Files) {
      size_t count = 0;
      while (next + count < rows.size() && rows[next + count].Path == file.Path) ++count;
      if (count > file.Rows.size() || (!file.MayEndEarly && count != file.Rows.size())) {
        return false;
      }
      if (!std::equal(file.Rows.begin(), file.Rows.begin() + count, rows.begin() + next)) {
        return false;
      }
      next += count;
    }
    return next == rows.size();
  }
};

class ReferenceSearch {
 public:
  ReferenceSearch(FileSystem& files, const FolderSearchInputs& inputs,
                  const ReferenceFolding& folding)
      : files_(files), inputs_(inputs), folding_(folding) {}

  // An error raised by the file system ends the walk where it is raised.
  ReferenceRows Run() {
    try {
      Walk(inputs_.StartFolder);
    } catch (const std::runtime_error& error) {
      rows_.Error = error.what();
    }
    return rows_;
  }

 private:
  // Hidden, system, volume label and directory entries are left out of a
  // file listing; a subfolder listing lets directories through.
  std::vector<DirectoryEntry> List(const std::string& pattern, uint32_t excluded) {
    std::vector<DirectoryEntry> entries;
    const std::unique_ptr<DirectoryEnumeration> listing = files_.Enumerate(pattern);
    DirectoryEntry entry;
    while (listing && listing->Next(entry)) {
      if ((entry.Attributes & excluded) == 0) entries.push_back(entry);
    }
    return entries;
  }

  void Walk(const std::string& folder) {
    constexpr uint32_t kLeftOut = kAttributeHidden | kAttributeSystem | kAttributeVolumeLabel;
    for (const DirectoryEntry& entry :
         List(folder + inputs_.Mask, kLeftOut | kAttributeDirectory)) {
      Scan(folder + entry.Name);
    }
    if (!inputs_.IncludeSubfolders) return;
    wayDown_.push_back(files_.IdentifyFolder(folder));
    for (const DirectoryEntry& entry : List(folder + "*.*", kLeftOut)) {
      if ((entry.Attributes & kAttributeDirectory) && entry.Name[0] != '.') {
        const std::string subfolder = folder + entry.Name + '\\';
        const std::optional<FolderIdentity> identity = files_.IdentifyFolder(subfolder);
        if (identity && std::count(wayDown_.begin(), wayDown_.end(), identity) != 0) continue;
        Walk(subfolder);
      }
    }
    wayDown_.pop_back();
  }

  // No piece holds a CR, a Ctrl-Z or a line feed before its last byte: a
  // search text holding one is never found, and no file is opened for it.
  bool NeverFound() const {
    const std::string text = BeforeNul(inputs_.SearchText);
    const size_t lineFeed = text.find('\n');
    return text.find('\r') != std::string::npos || text.find('\x1a') != std::string::npos ||
           (lineFeed != std::string::npos && lineFeed + 1 != text.size());
  }

  // Every byte the file gives: a failed read is tried again with less room,
  // down to a single byte, before the file counts as ending early.
  std::optional<std::string> ReadWhole(const std::string& path, bool& endedEarly) {
    const std::unique_ptr<InputFile> file = files_.OpenForReading(path);
    if (!file) return std::nullopt;
    std::string bytes;
    std::vector<char> buffer(1 << 16);
    size_t room = buffer.size();
    for (;;) {
      const std::ptrdiff_t read = file->Read(buffer.data(), room);
      if (read > 0) {
        bytes.append(buffer.data(), static_cast<size_t>(read));
      } else if (read == 0) {
        return bytes;
      } else if (room > 1) {
        room /= 2;
      } else {
        endedEarly = true;
        return bytes;
      }
    }
  }

  void Scan(const std::string& path) {
    if (NeverFound()) return;
    bool endedEarly = false;
    const std::optional<std::string> bytes = ReadWhole(path, endedEarly);
    if (!bytes) return;
    rows_.Files.push_back(ReferenceRows::File{
        path, ReferenceScan(path, *bytes, inputs_.SearchText, inputs_.CaseSensitive, folding_),
        endedEarly});
  }

  FileSystem& files_;
  const FolderSearchInputs& inputs_;
  const ReferenceFolding& folding_;
  ReferenceRows rows_;
  std::vector<std::optional<FolderIdentity>> wayDown_;  // the folders being walked
};

}  // namespace korvane::test
