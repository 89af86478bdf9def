// The result list's rows on the real control: held by the list and shown by
// the control on request, the control told of appended rows once messages
// flow (or at once when the window takes input again), never row by row.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WindowTest.h"

namespace korvane {
namespace {

using test::ListCount;
using test::ListRow;
using test::Pump;

class ResultListRows : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }
  HWND List() const { return form_->ListView1->Handle(); }
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      form_->ListView1->Items().Add("C:\\f" + std::to_string(i / 10) + ".txt",
                                    std::to_string(i + 1), "text " + std::to_string(i));
    }
  }
};

TEST_F(ResultListRows, TheControlLearnsOfAppendedRowsOnceMessagesFlow) {
  AddRows(25);
  EXPECT_EQ(form_->ListView1->Items().Count(), 25u);
  EXPECT_EQ(ListCount(List()), 0) << "told row by row";
  Pump();
  EXPECT_EQ(ListCount(List()), 25);
  // The cells' texts, as the control asks for them.
  EXPECT_EQ(ListRow(List(), 0), (std::vector<std::string>{"C:\\f0.txt", "1", "text 0"}));
  EXPECT_EQ(ListRow(List(), 24), (std::vector<std::string>{"C:\\f2.txt", "25", "text 24"}));
}

TEST_F(ResultListRows, WhileTheWindowIsDisabledTheCountWaitsUntilItIsEnabled) {
  EnableWindow(form_->Handle(), FALSE);
  AddRows(5);
  EXPECT_EQ(ListCount(List()), 0);
  EnableWindow(form_->Handle(), TRUE);
  EXPECT_EQ(ListCount(List()), 5) << "told when enabled, without a message";
}

TEST_F(ResultListRows, ClearingEmptiesTheControlAtOnce) {
  AddRows(12);
  Pump();
  ASSERT_EQ(ListCount(List()), 12);
  form_->ListView1->Items().Clear();
  EXPECT_EQ(form_->ListView1->Items().Count(), 0u);
  EXPECT_EQ(ListCount(List()), 0);
  AddRows(3);
  Pump();
  EXPECT_EQ(ListCount(List()), 3);
  EXPECT_EQ(ListRow(List(), 2), (std::vector<std::string>{"C:\\f0.txt", "3", "text 2"}));
}

}  // namespace
}  // namespace korvane
