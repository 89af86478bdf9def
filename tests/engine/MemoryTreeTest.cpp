// The test file system in memory lists a folder by the masks' rule of a
// Windows listing, the same table of cases the platform's matching is held
// to: tests in memory see the names a real listing would give them.
#include "support/MemoryTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/MaskCases.h"

namespace korvane {
namespace {

using test::MemoryTree;

TEST(MemoryTree, ListsTheNamesAMaskMatchesByThePlatformsRule) {
  for (const test::MaskCase& c : test::kMaskCases) {
    MemoryTree tree;
    MemoryTree::AddFile(tree.Root(), c.name, "x");
    const std::unique_ptr<DirectoryEnumeration> listing =
        tree.Enumerate(MemoryTree::RootPath() + c.mask);
    DirectoryEntry entry;
    const bool listed = listing && listing->Next(entry) && entry.Name == c.name;
    EXPECT_EQ(listed, c.matches) << c.mask << " vs " << c.name;
  }
}

}  // namespace
}  // namespace korvane
