// The result list with thousands of rows: a key typed into the list selects
// the next row that starts with it, or keeps the row where none does, and a
// copy of every row keeps every row. (Their time and memory on a million
// rows are measured by scripts/bench-window.)
#include <gtest/gtest.h>

#include "ManyRows.h"

namespace korvane {
namespace {

constexpr int kRows = 20000;

class ManyRows : public test::ManyRowsTest {};

TEST_F(ManyRows, AKeyTypedInTheListSelectsTheNextRowThatStartsWithIt) {
  for (const test::RowsShape& shape : test::RowsShapes()) {
    FillRows(kRows, shape.rowsPerFile);
    for (const test::ListKey& key : test::ListKeys()) {
      PressKey(key, 0);
      EXPECT_EQ(Selected(), key.expected) << shape.name << ", " << key.name;
    }
  }
}

TEST_F(ManyRows, CopyingAllRowsKeepsEveryRow) {
  FillRows(kRows, 50);
  CopyAll();
  CheckCopy(kRows, 50, test::ClipboardBytes(), test::ClipboardWide());
}

}  // namespace
}  // namespace korvane
