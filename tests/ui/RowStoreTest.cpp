/*
 * Fills one store with 100004 rows, then reads them back by row index, by run of equal captions
 * and as text, and finally clears and reuses it. The expected indexes all follow from the order of
 * the Add calls, so a row added or moved there shifts the checks after it.
 */
#include "ui/RowStore.h"

#include <gtest/gtest.h>

namespace korvane::ui {
namespace {

TEST(RowStore, KeepsEveryRowWholeAndInOrder) {
  RowStore rows;
  const std::string longText(600000, 'x');  // longer than a quarter chunk
  rows.Add("C:\\a.txt", "1", "first");
  rows.Add("C:\\a.txt", "2", "");
  rows.Add("C:\\b.txt", "7", longText, 3);
  // This caption was used before, but not by the row just above, so it must open a run of its own.
  rows.Add("C:\\a.txt", "3", "again");
  for (int i = 0; i < 100000; ++i)
    rows.Add("C:\\many.txt", std::to_string(i + 1), "line " + std::to_string(i));
  ASSERT_EQ(rows.Count(), 100004u);
  EXPECT_EQ(rows.Caption(0), "C:\\a.txt");
  EXPECT_EQ(rows.SubItem(0, 0), "1");
  EXPECT_EQ(rows.SubItem(0, 1), "first");
  EXPECT_EQ(rows.SubItem(1, 1), "");
  EXPECT_EQ(rows.Caption(2), "C:\\b.txt");
  EXPECT_EQ(rows.SubItem(2, 1), longText);
  // The owner's tag, kept with its row.
  EXPECT_EQ(rows.Tag(2), 3);
  // A row added without a tag reads back as 0.
  EXPECT_EQ(rows.Tag(3), 0);
  EXPECT_EQ(rows.Caption(3), "C:\\a.txt");
  EXPECT_EQ(rows.SubItem(3, 1), "again");
  EXPECT_EQ(rows.Caption(100003), "C:\\many.txt");
  EXPECT_EQ(rows.SubItem(100003, 0), "100000");
  EXPECT_EQ(rows.SubItem(100003, 1), "line 99999");

  // One run per caption that differs from the row before.
  ASSERT_EQ(rows.RunCount(), 4u);
  // Rows 0 and 1 form run 0, row 2 run 1, row 3 run 2, and rows 4 onwards run 3.
  EXPECT_EQ(rows.RunOfRow(1), 0u);
  EXPECT_EQ(rows.RunOfRow(3), 2u);
  EXPECT_EQ(rows.RunOfRow(100003), 3u);
  EXPECT_EQ(rows.FirstRowOfRun(2), 3u);
  EXPECT_EQ(rows.FirstRowOfRun(3), 4u);
  EXPECT_EQ(rows.CaptionOfRun(1), "C:\\b.txt");

  // As text: tab-separated columns, each row followed by the line end.
  const std::string expected = "C:\\a.txt\t2\t\r\nC:\\b.txt\t7\t" + longText + "\r\n";
  // The end row is exclusive: 1, 3 covers rows 1 and 2. Row 1's empty text still keeps its tab.
  ASSERT_EQ(rows.TextSize(1, 3, "\r\n"), expected.size());
  std::string text(expected.size(), '?');
  // WriteText returns the position after its last byte, which must agree with TextSize.
  EXPECT_EQ(rows.WriteText(1, 3, "\r\n", text.data()), text.data() + text.size());
  EXPECT_EQ(text, expected);
  EXPECT_EQ(rows.TextSize(0, 0, "\r\n"), 0u);
  std::string one(rows.TextSize(3, 4, ""), '?');
  rows.WriteText(3, 4, "", one.data());
  EXPECT_EQ(one, "C:\\a.txt\t3\tagain");

  rows.Clear();
  EXPECT_EQ(rows.RunCount(), 0u);
  EXPECT_EQ(rows.Count(), 0u);
  // Row indexes start again at 0 after Clear.
  rows.Add("p", "1", "t");
  EXPECT_EQ(rows.Caption(0), "p");
}

}  // namespace
}  // namespace korvane::ui
