/*
 * Pins the exact bytes StatusText returns: the count's digits, then one fixed Shift-JIS text with
 * nothing between.
 */
#include "engine/texts/StatusText.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// "個の文字列が見つかりました" in Shift-JIS.
const std::string kFound =
    "\x8c\xc2\x82\xcc\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82"
    "\xb5\x82\xbd";

TEST(StatusText, CountInPlainDecimalThenTheText) {
  EXPECT_EQ(StatusText(0), "0" + kFound);
  EXPECT_EQ(StatusText(1), "1" + kFound);
  EXPECT_EQ(StatusText(12), "12" + kFound);
  // Seven digits, so grouping such as 1,234,567 would fail.
  EXPECT_EQ(StatusText(1234567), "1234567" + kFound);
}

}  // namespace
}  // namespace korvane
