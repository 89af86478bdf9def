// Typing in the result list: the row the control is told for a typed text,
// from the rows' captions, in any letter case, from where the control starts
// and wrapping round when it asks to.
#include "ui/ListViewTypeAhead.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::ui {
namespace {

// Three files: two rows of a, one of B, three of a again (another run), one of ab.
RowStore Rows() {
  RowStore rows;
  for (const char* caption : {"C:\\a.txt", "C:\\a.txt", "C:\\B.txt", "C:\\a.txt", "C:\\a.txt",
                              "C:\\a.txt", "C:\\ab.txt"}) {
    rows.Add(caption, "1", "line");
  }
  return rows;
}

TEST(ListViewTypeAhead, FindsTheFirstRowFromTheStart) {
  const RowStore rows = Rows();
  const ListViewTypeAhead typeAhead(rows);
  struct Case {
    const char* typed;
    UINT flags;
    int start;
    LRESULT row;
  };
  const Case cases[] = {
      {"c:\\b", LVFI_PARTIAL, 0, 2},               // a prefix, in any case
      {"C:\\A", LVFI_PARTIAL, 1, 1},               // the start row itself
      {"C:\\A", LVFI_PARTIAL, 2, 3},               // the next run of it
      {"c:\\a.TXT", LVFI_STRING, 4, 4},            // the whole caption
      {"c:\\a", LVFI_STRING, 0, -1},               // not the whole caption
      {"C:\\b", LVFI_PARTIAL, 3, -1},              // none below, no wrapping
      {"C:\\b", LVFI_PARTIAL | LVFI_WRAP, 3, 2},   // wrapping round
      {"C:\\a", LVFI_PARTIAL | LVFI_WRAP, 4, 4},   // within the start's run
      {"C:\\ab", LVFI_PARTIAL | LVFI_WRAP, 6, 6},  // the last row
      {"C:\\a", LVFI_PARTIAL, 99, 0},              // a start beyond: from the top
      {"D:\\", LVFI_PARTIAL | LVFI_WRAP, 0, -1},   // no caption begins so
      {"C:\\a", LVFI_PARAM, 0, -1},                // not a search by text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typeAhead.FindRow(c.typed, c.flags, c.start), c.row)
        << c.typed << " flags " << c.flags << " from " << c.start;
  }
}

TEST(ListViewTypeAhead, AnswersTheControlsRequestsInBothCharacterSets) {
  const RowStore rows = Rows();
  const ListViewTypeAhead typeAhead(rows);
  NMLVFINDITEMA ansi{};
  ansi.iStart = 0;
  ansi.lvfi.flags = LVFI_PARTIAL;
  ansi.lvfi.psz = "c:\\B";
  EXPECT_EQ(typeAhead.FindItem(ansi), 2);
  ansi.lvfi.psz = nullptr;
  EXPECT_EQ(typeAhead.FindItem(ansi), -1);
  NMLVFINDITEMW wide{};
  wide.iStart = 3;
  wide.lvfi.flags = LVFI_PARTIAL;
  wide.lvfi.psz = L"C:\\AB";
  EXPECT_EQ(typeAhead.FindItem(wide), 6);

  const RowStore none;
  EXPECT_EQ(ListViewTypeAhead(none).FindItem(ansi), -1);
}

}  // namespace
}  // namespace korvane::ui
