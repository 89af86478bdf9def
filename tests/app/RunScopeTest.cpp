// The scope of a start button's press: whichever way it ends (its end, an
// exception from within the run), the window takes input again with the
// focus where it was, the default cursor shows, its messages are its own
// again, the search's threads have ended, and a close asked for meanwhile is
// carried out.
#include "app/RunScope.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"
#include "ui/Screen.h"

namespace korvane {
namespace {

using test::Pump;

class RunScopeTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }
};

TEST_F(RunScopeTest, PutsEverythingBackOnEveryWayOut) {
  test::TempFolder root;
  for (int i = 0; i < 50; ++i) root.WriteFile("d" + std::to_string(i) + "/f.txt", "hit\nhit\n");
  const std::unique_ptr<FileSystem> files = CreateFileSystem();
  struct Case {
    const char* name;
    bool search;  // a search runs within the scope
    bool throws;  // ...and its first rows throw
    bool closeAsked;
  };
  const Case cases[] = {
      {"ends, nothing run", false, false, false},
      {"ends after a search", true, false, false},
      {"an exception from the rows", true, true, false},
      {"an exception, a close asked for", true, true, true},
  };
  for (const Case& c : cases) {
    if (!form_) OpenWindow();
    const HWND window = form_->Handle();
    const HWND edit = FindWindowExA(form_->cmbDir->Handle(), nullptr, "Edit", nullptr);
    SetFocus(edit);
    size_t rows = 0;
    try {
      EXPECT_FALSE(RunScope::IsOn(*form_)) << c.name;
      RunScope scope(*form_);
      EXPECT_TRUE(RunScope::IsOn(*form_)) << c.name;
      EXPECT_FALSE(IsWindowEnabled(window)) << c.name;
      EXPECT_EQ(ui::Screen.Cursor(), ui::crHourGlass) << c.name;
      if (c.closeAsked) scope.CloseWhenOver();
      if (c.search) {
        BackgroundSearch& search =
            scope.MakeSearch(*files, FolderSearchInputs{root.Path(), "*.*", "hit", false, true},
                             AnsiCaseFolding(), 2u);
        EXPECT_EQ(scope.Search(), &search) << c.name;
        search.Run(window, [&](const HitChunk& found) {
          if (c.throws) throw std::runtime_error("rows");
          rows += found.Count();
        });
      }
    } catch (const std::runtime_error&) {
      EXPECT_TRUE(c.throws) << c.name;
    }
    // Had the search's thread been left running, the program would have ended.
    EXPECT_EQ(rows, c.search && !c.throws ? 100u : 0u) << c.name;
    EXPECT_FALSE(RunScope::IsOn(*form_)) << c.name;
    EXPECT_TRUE(IsWindowEnabled(window)) << c.name;
    EXPECT_EQ(GetFocus(), edit) << c.name;
    EXPECT_EQ(ui::Screen.Cursor(), ui::crDefault) << c.name;
    Pump();
    EXPECT_EQ(IsWindow(window) != FALSE, !c.closeAsked) << c.name;
    if (c.closeAsked) form_.reset();
  }
}

}  // namespace
}  // namespace korvane
