// The result list's command keys on the real control: which messages ask for
// the context menu (and where it goes) or for a copy, with the keys held as
// the thread's keyboard state says.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/WindowTest.h"
#include "ui/ListViewKeys.h"

namespace korvane {
namespace {

struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class ResultListKeys : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
    list_ = form_->ListView1;
    list_->OnContextPopup = [this](ui::TObject*, POINT at) { menus_.push_back(at); };
    list_->OnCopy = [this](ui::TObject*) { ++copies_; };
  }
  void TearDown() override {
    Hold({});
    WindowTest::TearDown();
  }
  // Only `keys` held, as far as GetKeyState can tell.
  static void Hold(const std::vector<int>& keys) {
    BYTE state[256] = {};
    for (const int key : keys) state[key] = 0x80;
    SetKeyboardState(state);
  }
  POINT ListCorner() const {
    POINT corner{0, 0};
    ClientToScreen(list_->Handle(), &corner);
    return corner;
  }

  ui::TListView* list_ = nullptr;
  std::vector<POINT> menus_;
  int copies_ = 0;
};

TEST_F(ResultListKeys, EachKeyAsksForWhatItMeans) {
  struct Case {
    const char* name;
    std::vector<int> held;
    std::vector<Message> messages;
    std::vector<bool> taken;
    size_t menus;
    int copies;
  };
  const Case cases[] = {
      {"the menu key, down and up",
       {},
       {{WM_KEYDOWN, VK_APPS, 0}, {WM_KEYUP, VK_APPS, 0}},
       {true, true},
       1,
       0},
      {"Shift+F10, down and up, then a plain release",
       {VK_SHIFT},
       {{WM_SYSKEYDOWN, VK_F10, 0}, {WM_SYSKEYUP, VK_F10, 0}, {WM_SYSKEYUP, VK_F10, 0}},
       {true, true, false},
       1,
       0},
      {"F10 alone is the system's", {}, {{WM_SYSKEYDOWN, VK_F10, 0}}, {false}, 0, 0},
      {"Ctrl+C", {VK_CONTROL}, {{WM_KEYDOWN, 'C', 0}}, {true}, 0, 1},
      {"Ctrl+Shift+C", {VK_CONTROL, VK_SHIFT}, {{WM_KEYDOWN, 'C', 0}}, {false}, 0, 0},
      {"Ctrl+Alt+C", {VK_CONTROL, VK_MENU}, {{WM_KEYDOWN, 'C', 0}}, {false}, 0, 0},
      {"C alone", {}, {{WM_KEYDOWN, 'C', 0}}, {false}, 0, 0},
      {"the mouse's menu", {}, {{WM_CONTEXTMENU, 0, MAKELPARAM(100, 200)}}, {true}, 1, 0},
  };
  for (const Case& c : cases) {
    ui::ListViewKeys keys(*list_);
    menus_.clear();
    copies_ = 0;
    Hold(c.held);
    for (size_t i = 0; i < c.messages.size(); ++i) {
      const Message& m = c.messages[i];
      EXPECT_EQ(keys.Handle(m.message, m.wParam, m.lParam), c.taken[i]) << c.name << " " << i;
    }
    EXPECT_EQ(menus_.size(), c.menus) << c.name;
    EXPECT_EQ(copies_, c.copies) << c.name;
  }
}

// From the mouse the menu goes where the mouse is; from the keyboard below
// the selected row's caption, or at the list's corner without one.
TEST_F(ResultListKeys, TheMenuGoesWhereItWasAskedFor) {
  ui::ListViewKeys keys(*list_);
  ASSERT_TRUE(keys.Handle(WM_CONTEXTMENU, 0, MAKELPARAM(100, 200)));
  ASSERT_TRUE(keys.Handle(WM_CONTEXTMENU, 0, -1));
  list_->Items().Add("C:\\a.txt", "1", "one");
  list_->Items().Add("C:\\a.txt", "2", "two");
  test::Pump();
  LVITEMA item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list_->Handle(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
  ASSERT_TRUE(keys.Handle(WM_KEYDOWN, VK_APPS, 0));
  ASSERT_EQ(menus_.size(), 3u);
  EXPECT_EQ(menus_[0].x, 100);
  EXPECT_EQ(menus_[0].y, 200);
  EXPECT_EQ(menus_[1].x, ListCorner().x);
  EXPECT_EQ(menus_[1].y, ListCorner().y);
  RECT label{};
  ASSERT_TRUE(list_->ItemRect(1, LVIR_LABEL, label));
  POINT below{label.left, label.bottom};
  ClientToScreen(list_->Handle(), &below);
  EXPECT_EQ(menus_[2].x, below.x);
  EXPECT_EQ(menus_[2].y, below.y);
}

}  // namespace
}  // namespace korvane
