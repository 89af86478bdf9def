// The result list's command keys on the real control: which messages ask for
// the context menu (and where it goes) or for a copy, with the keys held as
// the thread's keyboard state says, and the list's events run for them.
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

using Kind = ui::ListCommand::Kind;
constexpr ui::ListCommandsAnswered kBoth{.contextMenu = true, .copy = true};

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
  constexpr ui::ListCommandsAnswered kNone{};
  struct Case {
    const char* name;
    ui::ListCommandsAnswered answered;
    std::vector<int> held;
    std::vector<Message> messages;
    std::vector<Kind> commands;
  };
  const Case cases[] = {
      {"the menu key, down and up",
       kBoth,
       {},
       {{WM_KEYDOWN, VK_APPS, 0}, {WM_KEYUP, VK_APPS, 0}},
       {Kind::ContextMenu, Kind::Taken}},
      {"Shift+F10, down and up, then a plain release",
       kBoth,
       {VK_SHIFT},
       {{WM_SYSKEYDOWN, VK_F10, 0}, {WM_SYSKEYUP, VK_F10, 0}, {WM_SYSKEYUP, VK_F10, 0}},
       {Kind::ContextMenu, Kind::Taken, Kind::None}},
      {"F10 alone is the system's", kBoth, {}, {{WM_SYSKEYDOWN, VK_F10, 0}}, {Kind::None}},
      {"Ctrl+C", kBoth, {VK_CONTROL}, {{WM_KEYDOWN, 'C', 0}}, {Kind::Copy}},
      {"Ctrl+Shift+C", kBoth, {VK_CONTROL, VK_SHIFT}, {{WM_KEYDOWN, 'C', 0}}, {Kind::None}},
      {"Ctrl+Alt+C", kBoth, {VK_CONTROL, VK_MENU}, {{WM_KEYDOWN, 'C', 0}}, {Kind::None}},
      {"C alone", kBoth, {}, {{WM_KEYDOWN, 'C', 0}}, {Kind::None}},
      {"the mouse's menu",
       kBoth,
       {},
       {{WM_CONTEXTMENU, 0, MAKELPARAM(100, 200)}},
       {Kind::ContextMenu}},
      // With no one to answer, each goes on to the control, its release too.
      {"nothing answered",
       kNone,
       {VK_CONTROL},
       {{WM_KEYDOWN, VK_APPS, 0},
        {WM_KEYUP, VK_APPS, 0},
        {WM_CONTEXTMENU, 0, MAKELPARAM(100, 200)},
        {WM_KEYDOWN, 'C', 0}},
       {Kind::None, Kind::None, Kind::None, Kind::None}},
      {"Shift+F10 with no menu answered",
       kNone,
       {VK_SHIFT},
       {{WM_SYSKEYDOWN, VK_F10, 0}, {WM_SYSKEYUP, VK_F10, 0}},
       {Kind::None, Kind::None}},
  };
  for (const Case& c : cases) {
    ui::ListViewKeys keys;
    Hold(c.held);
    for (size_t i = 0; i < c.messages.size(); ++i) {
      const Message& m = c.messages[i];
      EXPECT_EQ(keys.Take(list_->Control(), c.answered, m.message, m.wParam, m.lParam).kind,
                c.commands[i])
          << c.name << " " << i;
    }
  }
  EXPECT_TRUE(menus_.empty()) << "a command runs no event by itself";
  EXPECT_EQ(copies_, 0);
}

// From the mouse the menu goes where the mouse is; from the keyboard below
// the selected row's caption, or at the list's corner without one.
TEST_F(ResultListKeys, TheMenuGoesWhereItWasAskedFor) {
  ui::ListViewKeys keys;
  const ui::ListViewControl control = list_->Control();
  const ui::ListCommand mouse = keys.Take(control, kBoth, WM_CONTEXTMENU, 0, MAKELPARAM(100, 200));
  const ui::ListCommand keyboard = keys.Take(control, kBoth, WM_CONTEXTMENU, 0, -1);
  list_->Items().Add("C:\\a.txt", "1", "one");
  list_->Items().Add("C:\\a.txt", "2", "two");
  test::Pump();
  LVITEMA item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list_->Handle(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
  const ui::ListCommand selected = keys.Take(control, kBoth, WM_KEYDOWN, VK_APPS, 0);
  for (const ui::ListCommand& command : {mouse, keyboard, selected}) {
    ASSERT_EQ(command.kind, Kind::ContextMenu);
  }
  EXPECT_EQ(mouse.at.x, 100);
  EXPECT_EQ(mouse.at.y, 200);
  EXPECT_EQ(keyboard.at.x, ListCorner().x);
  EXPECT_EQ(keyboard.at.y, ListCorner().y);
  RECT label{};
  ASSERT_TRUE(control.ItemRect(1, LVIR_LABEL, label));
  POINT below{label.left, label.bottom};
  ClientToScreen(list_->Handle(), &below);
  EXPECT_EQ(selected.at.x, below.x);
  EXPECT_EQ(selected.at.y, below.y);
}

// The list turns what its keys ask for into its events, with the sender and
// the menu's point; a message that asks for nothing, or for a command without
// an event, runs none.
TEST_F(ResultListKeys, TheListRunsItsEventsForTheCommands) {
  const HWND list = list_->Handle();
  std::vector<ui::TObject*> senders;
  list_->OnContextPopup = [&](ui::TObject* sender, POINT at) {
    senders.push_back(sender);
    menus_.push_back(at);
  };
  list_->OnCopy = [&](ui::TObject* sender) {
    senders.push_back(sender);
    ++copies_;
  };
  EXPECT_EQ(
      SendMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(100, 200)), 0);
  SendMessageA(list, WM_KEYDOWN, VK_APPS, 0);
  SendMessageA(list, WM_KEYUP, VK_APPS, 0);
  Hold({VK_CONTROL});
  SendMessageA(list, WM_KEYDOWN, 'C', 0);
  Hold({});
  SendMessageA(list, WM_KEYDOWN, 'C', 0);
  ASSERT_EQ(menus_.size(), 2u);
  EXPECT_EQ(menus_[0].x, 100);
  EXPECT_EQ(menus_[0].y, 200);
  EXPECT_EQ(menus_[1].x, ListCorner().x);
  EXPECT_EQ(menus_[1].y, ListCorner().y);
  EXPECT_EQ(copies_, 1);
  EXPECT_EQ(senders, (std::vector<ui::TObject*>{list_, list_, list_}));

  list_->OnContextPopup = nullptr;
  list_->OnCopy = nullptr;
  SendMessageA(list, WM_KEYDOWN, VK_APPS, 0);
  Hold({VK_CONTROL});
  SendMessageA(list, WM_KEYDOWN, 'C', 0);
  EXPECT_EQ(menus_.size(), 2u);
  EXPECT_EQ(copies_, 1);
}

}  // namespace
}  // namespace korvane
