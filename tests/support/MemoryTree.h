// A folder tree held in memory, for searches over many threads: folders with
// their entries in a fixed order, attributes, and the faults a real tree has
// (a file that cannot be opened, one that fails part-way or throws, a folder
// that cannot be listed, one whose listing ends early or throws), plus short
// delays that shuffle the threads, and links to folders (to one above them
// too, as a symbolic link or a junction may lead). The tree is built before a search and only
// read while it runs; what is open is counted, safely from any thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/folders/FileSystem.h"

namespace korvane::test {

// "*" and "?" against a name, letter case of A-Z ignored.
inline bool GlobMatches(std::string_view mask, std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || lower(mask[m]) == lower(name[n]))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// A mask against a name as a Windows listing matches it: "*.*" takes every
// name, and a mask ending in ".*" or "." takes a name without a dot as the
// mask without that end would (support/MaskCases.h holds the rule's cases).
inline bool MaskMatches(std::string_view mask, std::string_view name) {
  if (mask == "*.*" || GlobMatches(mask, name)) return true;
  if (name.find('.') != std::string_view::npos) return false;
  if (mask.ends_with(".*")) return GlobMatches(mask.substr(0, mask.size() - 2), name);
  if (mask.ends_with(".")) return GlobMatches(mask.substr(0, mask.size() - 1), name);
  return false;
}

class MemoryTree : public FileSystem {
 public:
  static constexpr size_t kNever = static_cast<size_t>(-1);
  // A path through more links than this names nothing, as a system refuses
  // one (Linux after 40); kept low so that a walk that follows a circle of
  // links ends soon.
  static constexpr int kMostLinksInAPath = 8;

  struct Node {
    std::string Name;
    uint32_t Attributes = 0;  // kAttributeDirectory for folders
    bool IsFolder() const { return (Attributes & kAttributeDirectory) != 0; }
    // A link: the path of the folder it leads to (which may be a link too).
    std::string LinkTarget;
    // A file's bytes and faults.
    std::string Bytes;
    bool OpenFails = false;     // cannot be opened (locked, gone)
    bool OpenThrows = false;    // opening it raises an error
    size_t FailAt = kNever;     // a read reaching this offset fails
    size_t ReadLimit = kNever;  // at most this many bytes per read
    int DelayMicroseconds = 0;  // at the open and at each read
    // A folder's entries, in the order listed, and its faults.
    std::vector<std::unique_ptr<Node>> Children;
    bool ListFails = false;          // its listings cannot be opened
    bool ListThrows = false;         // listing it raises an error
    size_t ListStopsAfter = kNever;  // a listing fails after this many entries
  };

  // The root is the folder "R:\".
  MemoryTree() { root_.Attributes = kAttributeDirectory; }
  static std::string RootPath() { return "R:\\"; }
  Node& Root() { return root_; }
  const Node& Root() const { return root_; }

  static Node& AddFile(Node& folder, std::string name, std::string bytes, uint32_t attributes = 0) {
    auto node = std::make_unique<Node>();
    node->Name = std::move(name);
    node->Attributes = attributes & ~kAttributeDirectory;
    node->Bytes = std::move(bytes);
    folder.Children.push_back(std::move(node));
    return *folder.Children.back();
  }
  static Node& AddFolder(Node& folder, std::string name, uint32_t attributes = 0) {
    auto node = std::make_unique<Node>();
    node->Name = std::move(name);
    node->Attributes = attributes | kAttributeDirectory;
    folder.Children.push_back(std::move(node));
    return *folder.Children.back();
  }

  // A link to the folder `target` (a path from the root, ending in a
  // backslash or not), listed as a folder and a reparse point.
  static Node& AddLink(Node& folder, std::string name, std::string target) {
    auto node = std::make_unique<Node>();
    node->Name = std::move(name);
    node->Attributes = kAttributeDirectory | kAttributeReparsePoint;
    node->LinkTarget = std::move(target);
    folder.Children.push_back(std::move(node));
    return *folder.Children.back();
  }

  // Called at every open with the path, before the file is looked up; may
  // run on any of the search's threads.
  std::function<void(const std::string&)> onOpen;

  std::atomic<int> openFiles{0};
  std::atomic<int> openListings{0};
  std::atomic<int> filesOpened{0};

  // The node that a path names, links followed, or null. A name may end in a
  // byte 0x5C (the second byte of a double-byte character), so the path is
  // matched name by name rather than cut at every 0x5C.
  const Node* Find(std::string_view path) const {
    int linksLeft = kMostLinksInAPath;
    return Find(path, linksLeft);
  }
  const Node* Find(std::string_view path, int& linksLeft) const {
    if (path.substr(0, RootPath().size()) != RootPath()) return nullptr;
    path.remove_prefix(RootPath().size());
    const Node* node = &root_;
    while (!path.empty()) {
      node = Follow(node, linksLeft);
      if (!node || !node->IsFolder()) return nullptr;
      const auto found =
          std::find_if(node->Children.begin(), node->Children.end(), [&](const auto& child) {
            const std::string& name = child->Name;
            return path.substr(0, name.size()) == name &&
                   (path.size() == name.size() || path[name.size()] == '\\');
          });
      if (found == node->Children.end()) return nullptr;
      node = found->get();
      path.remove_prefix(std::min(path.size(), node->Name.size() + 1));
    }
    return Follow(node, linksLeft);
  }

  // The entries a listing of `folder` with `mask` delivers, the dot entries
  // first (a root has none), as long as it runs.
  static std::vector<DirectoryEntry> Listing(const Node& folder, bool isRoot,
                                             const std::string& mask) {
    std::vector<DirectoryEntry> entries;
    if (!isRoot) {
      for (const char* dots : {".", ".."}) {
        if (MaskMatches(mask, dots)) entries.push_back({dots, kAttributeDirectory});
      }
    }
    for (const auto& child : folder.Children) {
      if (MaskMatches(mask, child->Name)) entries.push_back({child->Name, child->Attributes});
    }
    if (entries.size() > folder.ListStopsAfter) entries.resize(folder.ListStopsAfter);
    return entries;
  }

  std::unique_ptr<DirectoryEnumeration> Enumerate(const std::string& pattern) override {
    const size_t cut = pattern.rfind('\\');
    if (cut == std::string::npos) return nullptr;
    const Node* folder = Find(pattern.substr(0, cut + 1));
    if (!folder || !folder->IsFolder()) return nullptr;
    if (folder->ListThrows) throw std::runtime_error("cannot list " + pattern);
    if (folder->ListFails) return nullptr;
    auto entries = Listing(*folder, folder == &root_, pattern.substr(cut + 1));
    if (entries.empty()) return nullptr;
    return std::make_unique<Enumeration>(*this, std::move(entries));
  }

  bool HasAttributes(const std::string& path) override { return Find(path) != nullptr; }

  // A folder is told by its node, whichever path reaches it.
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    const Node* node = Find(folder);
    if (!node || !node->IsFolder()) return std::nullopt;
    return FolderIdentity{0, reinterpret_cast<uintptr_t>(node)};
  }

  std::unique_ptr<InputFile> OpenForReading(const std::string& path) override {
    if (onOpen) onOpen(path);
    const Node* file = Find(path);
    if (!file || file->IsFolder()) return nullptr;
    Delay(file->DelayMicroseconds);
    if (file->OpenThrows) throw std::runtime_error("cannot open " + path);
    if (file->OpenFails) return nullptr;
    ++filesOpened;
    return std::make_unique<File>(*this, *file);
  }

 private:
  // Where a link leads, or the node itself when it is none.
  const Node* Follow(const Node* node, int& linksLeft) const {
    if (!node || node->LinkTarget.empty()) return node;
    if (linksLeft-- == 0) return nullptr;
    return Find(node->LinkTarget, linksLeft);
  }

  static void Delay(int microseconds) {
    if (microseconds == 0) return;
    if (microseconds == 1) return std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  }

  struct Enumeration final : DirectoryEnumeration {
    Enumeration(MemoryTree& owner, std::vector<DirectoryEntry> entries)
        : owner(owner), entries(std::move(entries)) {
      ++owner.openListings;
    }
    ~Enumeration() override { --owner.openListings; }
    bool Next(DirectoryEntry& entry) override {
      if (next == entries.size()) return false;
      entry = entries[next++];
      return true;
    }
    MemoryTree& owner;
    std::vector<DirectoryEntry> entries;
    size_t next = 0;
  };

  struct File final : InputFile {
    File(MemoryTree& owner, const Node& node) : owner(owner), node(node) { ++owner.openFiles; }
    ~File() override { --owner.openFiles; }
    std::ptrdiff_t Read(char* buffer, size_t capacity) override {
      Delay(node.DelayMicroseconds);
      const size_t wanted = std::min({capacity, node.ReadLimit, node.Bytes.size() - offset});
      if (node.FailAt != kNever && wanted > 0 && offset + wanted >= node.FailAt) return -1;
      std::memcpy(buffer, node.Bytes.data() + offset, wanted);
      offset += wanted;
      return static_cast<std::ptrdiff_t>(wanted);
    }
    MemoryTree& owner;
    const Node& node;
    size_t offset = 0;
  };

  Node root_;
};

}  // namespace korvane::test
