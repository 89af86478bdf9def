// The form and its window: the form answers its window from the first
// message on (it is attached at WM_NCCREATE, not swapped in afterwards), and
// its window goes with it.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/WindowTest.h"

namespace korvane {
namespace {

using FormWindow = test::WindowTest;

TEST_F(FormWindow, AnswersFromTheFirstMessageAndGoesWithTheForm) {
  OpenWindow();
  const HWND window = form_->Handle();
  ASSERT_TRUE(IsWindow(window));
  // The class's procedure is the window's own: nothing was put in its place.
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), GetClassLongPtrA(window, GCLP_WNDPROC));
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA),
            reinterpret_cast<LONG_PTR>(static_cast<ui::TForm*>(form_.get())));
  form_.reset();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace korvane
