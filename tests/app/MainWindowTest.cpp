// The main window under Wine: the real window and controls, driven in process.
// Japanese texts are written as their code page 932 bytes, with the text
// above them.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/SrchFrmF.h"
#include "support/TempFolder.h"
#include "ui/Application.h"
#include "ui/Exceptions.h"

namespace korvane {
namespace {

using test::AnswerDialog;
using test::Click;
using test::DialogSeen;
using test::kFound;
using test::ListCount;
using test::ListRow;
using test::Pump;
using test::TypeInto;

// Opening is left to the tests, so that clipboard, current directory and files can be prepared
// first. The reference from Open belongs to form_ and must not be used after form_.reset().
class MainWindow : public test::WindowTest {
 protected:
  TForm1& Open() {
    OpenWindow();
    return *form_;
  }
};

TEST_F(MainWindow, LayoutAtStart) {
  TForm1& form = Open();
  RECT client;
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 583);
  EXPECT_EQ(client.bottom, 353);
  EXPECT_EQ(test::WindowTextOf(form.Handle()), "Korvane Grep");

  struct Expected {
    ui::TControl* control;
    RECT bounds;  // left, top, right, bottom in the parent's client area
  };
  // Positions count from the parent, not from the window: OKBtn at 9 lies in Panel2, which begins
  // at 491, so it appears at 500 in the window. Panel1, the list and the status bar share the
  // height without gaps: 0 to 113, 113 to 338 and 338 to 353.
  const Expected expected[] = {
      {form.Panel1, {0, 0, 583, 113}},          {form.Label1, {16, 12, 76, 24}},
      {form.Label2, {48, 60, 78, 72}},          {form.cmbFindText, {90, 6, 366, 26}},
      {form.CaseSenseCheck, {88, 32, 289, 49}}, {form.cmbDir, {88, 57, 302, 77}},
      {form.BrowseBtn, {307, 56, 369, 76}},     {form.SubDirCheck, {88, 80, 302, 97}},
      {form.Panel2, {491, 0, 583, 113}},        {form.OKBtn, {9, 8, 84, 28}},
      {form.CancelBtn, {9, 32, 84, 52}},        {form.btnNew, {9, 56, 84, 76}},
      {form.ListView1, {0, 113, 583, 338}},     {form.StatusBar1, {0, 338, 583, 353}},
  };
  for (const Expected& e : expected) {
    const RECT r = e.control->BoundsRect();
    EXPECT_EQ(r.left, e.bounds.left) << e.control->Name();
    EXPECT_EQ(r.top, e.bounds.top) << e.control->Name();
    EXPECT_EQ(r.right, e.bounds.right) << e.control->Name();
    EXPECT_EQ(r.bottom, e.bounds.bottom) << e.control->Name();
  }

  // "検索文字列"
  EXPECT_EQ(form.Label1->Text(), "\x8c\x9f\x8d\xf5\x95\xb6\x8e\x9a\x97\xf1");
  // "ﾌｫﾙﾀﾞ"
  EXPECT_EQ(form.Label2->Text(), "\xcc\xab\xd9\xc0\xde");
  // "大文字小文字の区別(&C)"
  EXPECT_EQ(
      form.CaseSenseCheck->Text(),
      "\x91\xe5\x95\xb6\x8e\x9a\x8f\xac\x95\xb6\x8e\x9a\x82\xcc\x8b\xe6\x95\xca\x28\x26\x43\x29");
  // "サブディレクトリを含める(&S)"
  EXPECT_EQ(form.SubDirCheck->Text(),
            "\x83\x54\x83\x75\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xf0\x8a\xdc\x82"
            "\xdf\x82\xe9\x28\x26\x53\x29");
  // "参照(&B)"
  EXPECT_EQ(form.BrowseBtn->Text(), "\x8e\x51\x8f\xc6\x28\x26\x42\x29");
  // "検索開始"
  EXPECT_EQ(form.OKBtn->Text(), "\x8c\x9f\x8d\xf5\x8a\x4a\x8e\x6e");
  // "終了"
  EXPECT_EQ(form.CancelBtn->Text(), "\x8f\x49\x97\xb9");
  // "新しい条件"
  EXPECT_EQ(form.btnNew->Text(), "\x90\x56\x82\xb5\x82\xa2\x8f\xf0\x8c\x8f");
  EXPECT_FALSE(form.CaseSenseCheck->Checked());
  // The two check boxes start in opposite states: letter case is ignored, subfolders are included.
  // The start button is off because there is no search text yet.
  EXPECT_TRUE(form.SubDirCheck->Checked());
  EXPECT_FALSE(form.OKBtn->Enabled());
  EXPECT_TRUE(form.CancelBtn->Enabled());
  EXPECT_EQ(form.cmbFindText->Text(), "");
  EXPECT_EQ(form.StatusBar1->SimpleText(), "");

  // "パス", "行数", "内容"
  const char* captions[] = {"\x83\x70\x83\x58", "\x8d\x73\x90\x94", "\x93\xe0\x97\x65"};
  const int widths[] = {220, 50, 200};
  for (int i = 0; i < 3; ++i) {
    char text[64] = {};
    LVCOLUMNA column{};
    // The list fills in only the fields whose bits are set in the mask, so each of the three
    // values checked below needs its own bit.
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = text;
    column.cchTextMax = sizeof text;
    ASSERT_TRUE(SendMessageA(form.ListView1->Handle(), LVM_GETCOLUMNA, i,
                             reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(text, captions[i]);
    EXPECT_EQ(column.cx, widths[i]);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  }
  const LONG style = GetWindowLongA(form.ListView1->Handle(), GWL_STYLE);
  // The kind of view is a number held in the masked bits, not a flag of its own, so it has to be
  // cut out and compared as a whole.
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(style & LVS_SINGLESEL);
  EXPECT_FALSE(style &
               (LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_SORTASCENDING | LVS_SORTDESCENDING));
  EXPECT_FALSE(SendMessageA(form.ListView1->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) &
               LVS_EX_FULLROWSELECT);

  // Centred on the screen.
  RECT outer;
  GetWindowRect(form.Handle(), &outer);
  // One pixel of tolerance allows for the halving when the free space is odd: 441 pixels give 220
  // on one side and 221 on the other.
  EXPECT_NEAR(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2, 1);
  EXPECT_NEAR(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2, 1);
}

TEST_F(MainWindow, DockingFollowsTheWindowSize) {
  TForm1& form = Open();
  // Takes the size of the client area, whereas SetWindowPos wants that of the whole window.
  // AdjustWindowRectEx adds the frame and caption, FALSE standing for no menu. It moves left and
  // top below zero, so the size has to be taken as a difference.
  auto resizeClient = [&](int width, int height) {
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, GetWindowLongA(form.Handle(), GWL_STYLE), FALSE,
                       GetWindowLongA(form.Handle(), GWL_EXSTYLE));
    SetWindowPos(form.Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump();
  };
  // Panel2 keeps its width of 92 at the right edge, so it begins at 900 - 92 = 808. The status bar
  // keeps its height of 15 and begins at 500 - 15 = 485, where the list ends. Controls inside the
  // panels keep their places.
  resizeClient(900, 500);
  EXPECT_EQ(form.Panel1->BoundsRect().right, 900);
  EXPECT_EQ(form.Panel2->BoundsRect().left, 808);
  EXPECT_EQ(form.OKBtn->BoundsRect().left, 9);
  EXPECT_EQ(form.cmbDir->BoundsRect().left, 88);
  EXPECT_EQ(form.cmbDir->BoundsRect().right, 302);
  EXPECT_EQ(form.ListView1->BoundsRect().bottom, 485);
  EXPECT_EQ(form.ListView1->BoundsRect().right, 900);
  EXPECT_EQ(form.StatusBar1->BoundsRect().top, 485);
  EXPECT_EQ(form.StatusBar1->BoundsRect().right, 900);

  resizeClient(583, 120);  // lower than the inputs and the status bar
  EXPECT_EQ(form.Panel1->BoundsRect().bottom, 113);
  // The inputs take 113 and the status bar 15, together 128 of only 120 pixels. The list is left
  // with less than nothing and must get a height of 0, not a negative one.
  const RECT list = form.ListView1->BoundsRect();
  EXPECT_EQ(list.bottom - list.top, 0);
}

TEST_F(MainWindow, TabOrderSkipsTheDisabledStartButton) {
  TForm1& form = Open();
  EXPECT_EQ(test::FocusedControl(), form.cmbFindText->Handle());
  const std::vector<HWND> expected = {form.CaseSenseCheck->Handle(), form.cmbDir->Handle(),
                                      form.BrowseBtn->Handle(),      form.SubDirCheck->Handle(),
                                      form.CancelBtn->Handle(),      form.btnNew->Handle(),
                                      form.ListView1->Handle(),      form.cmbFindText->Handle()};
  // One full round that ends in the box where it began. The start button is missing between
  // SubDirCheck and CancelBtn because it is disabled while the search text is empty.
  for (HWND next : expected) {
    test::PressKey(VK_TAB);
    EXPECT_EQ(test::FocusedControl(), next) << test::WindowTextOf(next);
  }
  TypeInto(form.cmbFindText->Handle(), "x");
  // The same step as in the round above, but with a search text present: Tab from SubDirCheck now
  // stops at the start button instead of passing over it.
  SetFocus(form.SubDirCheck->Handle());
  test::PressKey(VK_TAB);
  EXPECT_EQ(test::FocusedControl(), form.OKBtn->Handle());
}

TEST_F(MainWindow, StartButtonFollowsTheSearchText) {
  TForm1& form = Open();
  TypeInto(form.cmbFindText->Handle(), "a");
  EXPECT_TRUE(form.OKBtn->Enabled());
  TypeInto(form.cmbFindText->Handle(), "");
  EXPECT_FALSE(form.OKBtn->Enabled());
  // Blanks are not trimmed: two of them are a text that can be searched for, so the button is
  // enabled.
  TypeInto(form.cmbFindText->Handle(), "  ");
  EXPECT_TRUE(form.OKBtn->Enabled());
  TypeInto(form.cmbFindText->Handle(), "");

  // Picking an entry of the drop-down list counts as the user's change.
  form.cmbFindText->Items().Add("picked");
  // CB_SETCURSEL changes the selection without telling the parent, so the notification that a pick
  // by the user would cause is sent by hand to Panel1, the parent of the box. The selection comes
  // first because it decides which entry the handling of the message finds.
  SendMessageA(form.cmbFindText->Handle(), CB_SETCURSEL, 0, 0);
  SendMessageA(form.Panel1->Handle(), WM_COMMAND,
               MAKEWPARAM(GetDlgCtrlID(form.cmbFindText->Handle()), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(form.cmbFindText->Handle()));
  EXPECT_EQ(form.cmbFindText->Text(), "picked");
  EXPECT_TRUE(form.OKBtn->Enabled());

  // A text set from code is no change of the user's.
  form.cmbFindText->SetText("");
  // The box is empty now, yet the button keeps the state it got from the pick, which shows that
  // the change handler did not run.
  EXPECT_TRUE(form.OKBtn->Enabled());
}

TEST_F(MainWindow, SearchBoxStartsWithTheClipboardText) {
  struct Case {
    std::string clipboard;
    bool picture;
    std::string text;
    bool startEnabled;
  };
  // The text is taken over exactly, with its blanks and line breaks. A picture offers no text, so
  // the box stays empty and the start button disabled.
  const Case cases[] = {
      {"  ", false, "  ", true},
      {"line one\r\nline two\r\n", false, "line one\r\nline two\r\n", true},
      {"", true, "", false},
      // "検索", "検索"
      {"\x8c\x9f\x8d\xf5", false, "\x8c\x9f\x8d\xf5", true},
  };
  for (const Case& c : cases) {
    if (c.picture) {
      test::SetClipboardPicture();
    } else {
      // The clipboard must be filled before Open, because the box takes its text while the window
      // is being opened.
      test::SetClipboardText(c.clipboard);
    }
    TForm1& form = Open();
    EXPECT_EQ(form.cmbFindText->Text(), c.text);
    EXPECT_EQ(form.OKBtn->Enabled(), c.startEnabled);
    // Destroys the window so that the next case begins with a new one. The reference named form is
    // dead from here on.
    form_.reset();
  }
}

TEST_F(MainWindow, FolderBoxStartsWithTheCurrentDirectory) {
  // The current directory belongs to the whole process, so it is remembered here and put back at
  // the end for the tests that follow.
  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof previous, previous);
  test::TempFolder folder;
  const std::string path = folder.PathOf("sub");
  folder.MakeFolder("sub");
  // The root of a drive is shown with its trailing backslash, and the path of a folder exactly as
  // it was set.
  for (const std::string& current : {std::string("C:\\"), path}) {
    SetCurrentDirectoryA(current.c_str());
    TForm1& form = Open();
    EXPECT_EQ(form.cmbDir->Text(), current);
    form_.reset();
  }
  // Windows does not remove a folder that is a process's current directory, so this has to come
  // before the TempFolder goes out of scope.
  SetCurrentDirectoryA(previous);
}

TEST_F(MainWindow, SearchRunFillsTheListAndTheStatusBar) {
  test::TempFolder root;
  const std::string a = root.WriteFile("a.txt", "one hit\r\nnothing\r\n\tHIT again  \r\n");
  const std::string b = root.WriteFile("sub/b.txt", "x\nhit\n");
  root.WriteFile("sub/c.log", "no\n");
  TForm1& form = Open();

  Search("hit", root.Path());
  ASSERT_EQ(ListCount(form.ListView1->Handle()), 3);
  EXPECT_EQ(ListRow(form.ListView1->Handle(), 0), (std::vector<std::string>{a, "1", "one hit"}));
  EXPECT_EQ(ListRow(form.ListView1->Handle(), 1), (std::vector<std::string>{a, "3", "HIT again"}));
  EXPECT_EQ(ListRow(form.ListView1->Handle(), 2), (std::vector<std::string>{b, "2", "hit"}));
  EXPECT_EQ(form.StatusBar1->SimpleText(), "3" + kFound);
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));

  // The case flag, and a second run that holds only its own rows.
  Click(form.CaseSenseCheck->Handle());
  // With letter case observed only the third line of a.txt is left; "one hit" and the line in
  // sub/b.txt no longer match. The earlier three rows must be gone.
  Search("HIT", root.Path());
  ASSERT_EQ(ListCount(form.ListView1->Handle()), 1);
  EXPECT_EQ(form.StatusBar1->SimpleText(), "1" + kFound);

  Search("absent", root.Path());
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 0);
  EXPECT_EQ(form.StatusBar1->SimpleText(), "0" + kFound);

  // Without subfolders only the folder's own files; with a mask only those.
  Click(form.SubDirCheck->Handle());
  Search("hit", root.Path());
  // Letter case is still observed, so a.txt gives only its first line, and sub/b.txt is left out
  // along with the subfolder.
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 1);
  Click(form.SubDirCheck->Handle());
  // The mask is typed as the last part of the folder path. Without it "nothing" in a.txt would be
  // a second hit for "no". Subfolders are on again because c.log lies in one.
  Search("no", root.PathOf("*.log"));
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 1);
}

TEST_F(MainWindow, MissingFolderIsReportedAndChangesNothingElse) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\n");
  TForm1& form = Open();
  Search("hit", root.Path());
  ASSERT_EQ(ListCount(form.ListView1->Handle()), 1);

  TypeInto(form.cmbDir->Handle(), root.PathOf("missing"));
  // The message box holds up the click until it is answered, so the click is handed to
  // AnswerDialog, which closes the box with Escape.
  const DialogSeen dialog = AnswerDialog([&] { ClickStart(); }, VK_ESCAPE);
  Pump();
  ASSERT_TRUE(dialog.seen);
  EXPECT_EQ(dialog.caption, "Korvane Grep");
  // "指定されたフォルダは存在しません"
  EXPECT_EQ(dialog.texts, std::vector<std::string>{
                              "\x8e\x77\x92\xe8\x82\xb3\x82\xea\x82\xbd\x83\x74\x83\x48\x83\x8b\x83"
                              "\x5f\x82\xcd\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1"});
  EXPECT_EQ(dialog.buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(dialog.hasIcon);
  // The rows of the earlier run are gone although no new walk took place, while the status bar
  // keeps the count of that run. The mistyped folder stays in its box for correction.
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 0);
  EXPECT_EQ(form.StatusBar1->SimpleText(), "1" + kFound);
  EXPECT_EQ(form.cmbDir->Text(), root.PathOf("missing"));
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

// Rows show up while the walk goes on: the timer fires inside the walk's
// message processing and looks at the list while the window is disabled.
// The list stays at its top meanwhile: only the rows of its first page are
// in view until the run ends.
TEST_F(MainWindow, RowsAppearDuringAWalkWithSubfolders) {
  test::TempFolder root;
  TForm1& form = Open();
  static HWND list, window;
  static std::vector<int> seenWhileBusy, topsWhileBusy;
  list = form.ListView1->Handle();
  window = form.Handle();
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (IsWindowEnabled(window)) return;
    seenWhileBusy.push_back(ListCount(list));
    topsWhileBusy.push_back(static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0)));
  });
  // A folder of one file per row; the tree doubles until its walk lasts long
  // enough here.
  int folders = 0;
  DWORD runMs = 0;
  for (int growth = 0; growth <= test::kMostGrowths && runMs < test::kRunLongEnough; ++growth) {
    const int more = folders == 0 ? 2000 : folders;
    for (int i = folders; i < folders + more; ++i) {
      root.WriteFile("d" + std::to_string(i) + "/f.txt", "hit\n");
    }
    folders += more;
    seenWhileBusy.clear();
    topsWhileBusy.clear();
    const DWORD start = GetTickCount();
    Search("hit", root.Path());
    runMs = GetTickCount() - start;
  }
  KillTimer(nullptr, timer);
  EXPECT_EQ(ListCount(list), folders);
  // Some of the rows were already in the list while the walk went on.
  EXPECT_TRUE(std::any_of(seenWhileBusy.begin(), seenWhileBusy.end(),
                          [&](int count) { return count > 0 && count < folders; }))
      << "a walk of " << runMs << " ms in " << folders << " folders";
  const int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_LT(page, folders);
  EXPECT_TRUE(std::any_of(seenWhileBusy.begin(), seenWhileBusy.end(), [&](int count) {
    return count > page;
  })) << "no more rows than a page while busy";
  for (const int top : topsWhileBusy) EXPECT_EQ(top, 0);
}

TEST_F(MainWindow, EnterStartsTheSearchUnlessAButtonHasTheFocus) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\n");
  TForm1& form = Open();
  FillIn("hit", root.Path());
  test::PressKey(VK_RETURN);
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 1);
  EXPECT_EQ(form.StatusBar1->SimpleText(), "1" + kFound);

  // On another push button Enter presses that one: the browse button opens
  // the folder browser (cancelled here) and starts no search.
  TypeInto(form.cmbFindText->Handle(), "absent");
  SetFocus(form.BrowseBtn->Handle());
  // Enter opens a modal browser, so the key is pressed inside AnswerDialog, which then cancels
  // with Escape.
  const DialogSeen browser = AnswerDialog([] { test::PressKey(VK_RETURN); }, VK_ESCAPE);
  EXPECT_TRUE(browser.seen);
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 1);
  // A search for "absent" would have left no rows and a count of 0, so the unchanged row and count
  // show that none was started.
  EXPECT_EQ(form.StatusBar1->SimpleText(), "1" + kFound);

  SetFocus(form.btnNew->Handle());
  test::PressKey(VK_RETURN);
  // The new-condition button clears the rows and the search text but not the status bar, so the
  // count of 1 is still there for the check at the end.
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 0);
  EXPECT_EQ(form.cmbFindText->Text(), "");
  // With no search text the start button is disabled and Enter does nothing.
  SetFocus(form.cmbFindText->Handle());
  test::PressKey(VK_RETURN);
  EXPECT_EQ(form.StatusBar1->SimpleText(), "1" + kFound);
}

// Tab and Shift+Tab through the whole order: the default frame is on the
// focused push button, or on the start button when no push button has the
// focus, and Enter presses the framed button.
TEST_F(MainWindow, EnterPressesThePushButtonThatTabReached) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\n");
  TForm1& form = Open();
  // The search text typed last: the tab order starts from its box.
  TypeInto(form.cmbDir->Handle(), root.Path());
  TypeInto(form.cmbFindText->Handle(), "hit");
  // The handles are fetched once because the same four buttons are compared after each step.
  const HWND ok = form.OKBtn->Handle(), browse = form.BrowseBtn->Handle(),
             cancel = form.CancelBtn->Handle(), renew = form.btnNew->Handle();
  const std::vector<HWND> buttons = {ok, browse, cancel, renew};
  // The comparison wants exactly one framed button, so two frames at once fail as well as none.
  // The frame falls back to the start button even while that one is disabled, as happens in the
  // backward part. A failed ASSERT leaves only this lambda; the test itself goes on.
  auto expectFocusAndFrame = [&](HWND expected) {
    ASSERT_EQ(test::FocusedControl(), expected) << test::WindowTextOf(expected);
    const bool pushButton = std::find(buttons.begin(), buttons.end(), expected) != buttons.end();
    EXPECT_EQ(test::FramedButtons(buttons), std::vector<HWND>{pushButton ? expected : ok})
        << test::WindowTextOf(expected);
  };
  expectFocusAndFrame(form.cmbFindText->Handle());

  // Forwards: Enter on the browse button opens the browser and starts no
  // search; on the start button it searches.
  const std::vector<HWND> forwards = {form.CaseSenseCheck->Handle(), form.cmbDir->Handle(), browse};
  for (HWND next : forwards) {
    test::PressKey(VK_TAB);
    expectFocusAndFrame(next);
  }
  const DialogSeen browser = AnswerDialog([] { test::PressKey(VK_RETURN); }, VK_ESCAPE);
  EXPECT_TRUE(browser.seen);
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 0);
  EXPECT_EQ(form.StatusBar1->SimpleText(), "");
  // Closing the browser must give the focus back to the button that opened it, otherwise the
  // following Tab would start from somewhere else.
  expectFocusAndFrame(browse);

  for (HWND next : {form.SubDirCheck->Handle(), ok}) {
    test::PressKey(VK_TAB);
    expectFocusAndFrame(next);
  }
  test::PressKey(VK_RETURN);
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 1);
  EXPECT_EQ(form.StatusBar1->SimpleText(), "1" + kFound);
  // The window is disabled during the search, so the focus has to return to the start button once
  // the run is over.
  expectFocusAndFrame(ok);
  // The rest of the round, past the list and back to the search box where it began.
  for (HWND next : {cancel, renew, form.ListView1->Handle(), form.cmbFindText->Handle()}) {
    test::PressKey(VK_TAB);
    expectFocusAndFrame(next);
  }

  // Backwards: Enter on the new-condition button clears; the start button is
  // then disabled and skipped.
  for (HWND previous : {form.ListView1->Handle(), renew}) {
    // The second argument holds Shift down. From the search box, the first in the order, the way
    // back leads to the list, the last one.
    test::PressKey(VK_TAB, true);
    expectFocusAndFrame(previous);
  }
  test::PressKey(VK_RETURN);
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 0);
  EXPECT_EQ(form.cmbFindText->Text(), "");
  // Clearing the search text disables the start button, so the steps that follow go straight from
  // the exit button to SubDirCheck.
  EXPECT_FALSE(form.OKBtn->Enabled());
  for (HWND previous : {cancel, form.SubDirCheck->Handle(), browse, form.cmbDir->Handle()}) {
    test::PressKey(VK_TAB, true);
    expectFocusAndFrame(previous);
  }
  // Back to the exit button the other way round, and Enter closes the window.
  for (HWND next : {browse, form.SubDirCheck->Handle(), cancel}) {
    // Forwards from cmbDir the disabled start button is skipped too: the third Tab lands on the
    // exit button.
    test::PressKey(VK_TAB);
    expectFocusAndFrame(next);
  }
  test::PressKey(VK_RETURN);
  // Only the window is gone. The form object still belongs to form_, so its old handle can be read
  // and tested.
  EXPECT_FALSE(IsWindow(form.Handle()));
}

// A push button that took the focus by its mnemonic or by a click is the one
// Enter presses afterwards.
TEST_F(MainWindow, EnterPressesTheButtonFocusedByMnemonicOrClick) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\n");
  TForm1& form = Open();
  TypeInto(form.cmbDir->Handle(), root.Path());
  struct Way {
    const char* name;
    std::function<void()> focus;
  };
  const HWND browse = form.BrowseBtn->Handle();
  // The letter b is the access key in the caption of the browse button. The click is posted, not
  // sent, so that it passes through the message loop as a real one would; the point 5, 5 lies well
  // inside the button.
  const Way ways[] = {
      {"mnemonic", [] { test::PressAltKey('b'); }},
      {"click",
       [&] {
         PostMessageA(browse, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         PostMessageA(browse, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
         Pump();
       }},
  };
  for (const Way& way : ways) {
    // Typing moves the focus to the search box, so the second way cannot profit from the focus
    // that the first one left on the browse button.
    TypeInto(form.cmbFindText->Handle(), "hit");
    EXPECT_TRUE(AnswerDialog(way.focus, VK_ESCAPE).seen) << way.name;
    EXPECT_EQ(test::FocusedControl(), browse) << way.name;
    const DialogSeen again = AnswerDialog([] { test::PressKey(VK_RETURN); }, VK_ESCAPE);
    EXPECT_TRUE(again.seen) << way.name;
    // The folder holds one hit for the text typed, so an empty list and an empty status bar prove
    // that Enter did not reach the start button.
    EXPECT_EQ(ListCount(form.ListView1->Handle()), 0) << way.name;
    EXPECT_EQ(form.StatusBar1->SimpleText(), "") << way.name;
  }
}

// Both boxes are as high as designed whatever the font, and their lists show
// eight entries at a time.
TEST_F(MainWindow, ComboBoxesKeepTheirHeightAndShowEightEntries) {
  TForm1& form = Open();
  for (ui::TComboBox* box : {form.cmbFindText, form.cmbDir}) {
    const RECT closed = box->BoundsRect();
    EXPECT_EQ(closed.bottom - closed.top, 20) << box->Name();
    // Ten entries are more than the list may show, so its height is decided by the limit of eight
    // and not by the number of entries.
    for (int i = 0; i < 10; ++i) box->Items().Add("entry " + std::to_string(i));
    SendMessageA(box->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    COMBOBOXINFO info{};
    // GetComboBoxInfo refuses the structure unless its size is filled in beforehand. It is used
    // here because the drop-down list is a window of its own with its own handle.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(box->Handle(), &info));
    RECT list;
    GetClientRect(info.hwndList, &list);
    const int entry = static_cast<int>(SendMessageA(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(entry, 0);
    // The whole-number division ignores leftover pixels smaller than an entry: with entries of 12
    // pixels a client height of 100 still counts as 8.
    EXPECT_EQ(list.bottom / entry, 8) << box->Name() << ": " << list.bottom << " / " << entry;
    SendMessageA(box->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    // Measured a second time because opening and closing the list must not change the height of
    // the closed box.
    const RECT after = box->BoundsRect();
    EXPECT_EQ(after.bottom - after.top, 20) << box->Name();
  }
}

// Typing in the result list selects the next row whose path begins with the
// typed text, in any letter case, wrapping round at the end.
TEST_F(MainWindow, TypingInTheListSelectsTheNextMatchingRow) {
  // The names mix capital and small letters. The two Japanese ones begin with characters whose
  // second byte is 0x5C, the value of a backslash, so a comparison that looked at single bytes
  // could take it for a folder separator.
  test::TempFolder root;
  // "表計算.txt", "ソフト.txt"
  for (const char* name :
       {"apple.txt", "Bear.txt", "bee.txt", "\x95\x5c\x8c\x76\x8e\x5a\x2e\x74\x78\x74",
        "\x83\x5c\x83\x74\x83\x67\x2e\x74\x78\x74"}) {
    root.WriteFile(name, "hit\n");
  }
  TForm1& form = Open();
  Search("hit", root.Path());
  const HWND list = form.ListView1->Handle();
  ASSERT_EQ(ListCount(list), 5);
  std::vector<std::string> paths;
  // The order of the rows depends on the walk, so the paths are read back from the list and the
  // expected rows are worked out from them.
  for (int row = 0; row < 5; ++row) paths.push_back(ListRow(list, row)[0]);
  // A start of -1 makes the list look from its first row on. The answer is -1 if no row is
  // selected.
  auto selected = [&] {
    return static_cast<int>(
        SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  };

  // Every path begins with the folder's drive letter: each press of it moves
  // on by one row, round to the first after the last.
  SetFocus(list);
  const char drive = root.Path()[0];
  const char otherCase =
      static_cast<char>(std::islower(drive) ? std::toupper(drive) : std::tolower(drive));
  std::vector<int> visited;
  // Six presses for five rows, so the last one has to come round to row 0. The presses alternate
  // between the two letter cases, which must make no difference.
  for (int press = 0; press < 6; ++press) {
    Sleep(500);  // each press a search of its own
    test::TypeCharacter(press % 2 ? drive : otherCase);
    visited.push_back(selected());
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 0}));
  Sleep(500);
  test::TypeCharacter('#');  // no path begins with it: the selection stays
  EXPECT_EQ(selected(), 0);

  // Longer texts, as the list asks for them: from a start row on, wrapping.
  auto rowOf = [&](const std::string& name) {
    return static_cast<int>(std::find(paths.begin(), paths.end(), root.PathOf(name)) -
                            paths.begin());
  };
  struct Case {
    std::string text;
    int start;
    int expected;
  };
  const std::string folder = root.Path();
  std::string lowerFolder = folder;
  // The cast is needed because bytes above 0x7F are negative in a signed char, and tolower is not
  // defined for such values.
  for (char& c : lowerFolder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "B" fits two files, so whichever row comes first is expected. "apple" starts one row behind
  // its file, with % 5 keeping the start within the list, and is found only by wrapping round.
  // Half of a two-byte character matches nothing, since the comparison goes by whole characters.
  const Case cases[] = {
      {folder + "B", 0, std::min(rowOf("Bear.txt"), rowOf("bee.txt"))},
      {folder + "bea", 0, rowOf("Bear.txt")},
      {lowerFolder + "BEE", 0, rowOf("bee.txt")},
      {folder + "be", rowOf("Bear.txt") + 1, rowOf("bee.txt")},  // the next one, wrapping
      {folder + "apple", (rowOf("apple.txt") + 1) % 5, rowOf("apple.txt")},
      // "表", "表計算.txt"
      {folder + "\x95\x5c", 0, rowOf("\x95\x5c\x8c\x76\x8e\x5a\x2e\x74\x78\x74")},
      // "ソフ", "ソフト.txt"
      {folder + "\x83\x5c\x83\x74", 0, rowOf("\x83\x5c\x83\x74\x83\x67\x2e\x74\x78\x74")},
      // "表計算.TXT", "表計算.txt"
      {folder + "\x95\x5c\x8c\x76\x8e\x5a\x2e\x54\x58\x54", 0,
       rowOf("\x95\x5c\x8c\x76\x8e\x5a\x2e\x74\x78\x74")},
      {folder + std::string("\x95", 1), 0, -1},  // the first byte of 表 alone
      {folder + "cherry", 0, -1},
  };
  for (const Case& c : cases) {
    // This is the notification that a list without rows of its own sends to its parent to have a
    // typed text looked up. Building it by hand lets the test choose the text and start row
    // freely. The parent answers with the row, or with -1 for none.
    NMLVFINDITEMA find{};
    find.hdr.hwndFrom = list;
    find.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    find.hdr.code = LVN_ODFINDITEMA;
    find.iStart = c.start;
    find.lvfi.flags = LVFI_PARTIAL | LVFI_WRAP;
    find.lvfi.psz = c.text.c_str();
    EXPECT_EQ(
        SendMessageA(GetParent(list), WM_NOTIFY, find.hdr.idFrom, reinterpret_cast<LPARAM>(&find)),
        c.expected)
        << c.text << " from " << c.start;
  }
}

TEST_F(MainWindow, MnemonicsToggleTheCheckBoxes) {
  TForm1& form = Open();
  // The letters are those marked with & in the two captions. The boxes start in opposite states,
  // so one key sets its box and the other clears its own.
  test::PressAltKey('c');
  EXPECT_TRUE(form.CaseSenseCheck->Checked());
  test::PressAltKey('s');
  EXPECT_FALSE(form.SubDirCheck->Checked());
}

TEST_F(MainWindow, EscClosesUnlessADropDownIsOpen) {
  TForm1& form = Open();
  form.cmbDir->Items().Add("entry");
  SetFocus(form.cmbDir->Handle());
  SendMessageA(form.cmbDir->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  // Without an open list the first Escape would close the window, and the checks after it would
  // say nothing about drop-downs.
  ASSERT_TRUE(form.cmbDir->DroppedDown());
  // The open list uses up the first Escape for itself; only the second one reaches the window and
  // closes it.
  test::PressKey(VK_ESCAPE);
  EXPECT_FALSE(form.cmbDir->DroppedDown());
  EXPECT_TRUE(IsWindow(form.Handle()));
  test::PressKey(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(form.Handle()));
}

TEST_F(MainWindow, NewConditionResetsTheInputsAndTheList) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\n");
  TForm1& form = Open();
  // Both boxes are switched away from their starting states, so that the reset below has something
  // to undo. The search still finds its one row: the letter case fits and the file lies directly
  // in the folder.
  Click(form.CaseSenseCheck->Handle());
  Click(form.SubDirCheck->Handle());
  Search("hit", root.Path());
  ASSERT_EQ(ListCount(form.ListView1->Handle()), 1);
  // The finished search has entered its text and folder in the two drop-down lists, which must
  // survive the reset.
  ASSERT_EQ(form.cmbFindText->Items().Count(), 1);
  ASSERT_EQ(form.cmbDir->Items().Count(), 1);

  Click(form.btnNew->Handle());
  Pump();
  EXPECT_FALSE(form.CaseSenseCheck->Checked());
  EXPECT_TRUE(form.SubDirCheck->Checked());
  EXPECT_EQ(form.cmbFindText->Text(), "");
  EXPECT_FALSE(form.OKBtn->Enabled());
  char current[MAX_PATH];
  // The folder box goes back to the current directory, as after opening, and not to an empty text
  // or the folder last searched.
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_EQ(form.cmbDir->Text(), current);
  EXPECT_EQ(ListCount(form.ListView1->Handle()), 0);
  // The count of the last run stays in the status bar although its rows have been cleared.
  EXPECT_EQ(form.StatusBar1->SimpleText(), "1" + kFound);
  // Both drop-down lists keep their entries.
  EXPECT_EQ(form.cmbFindText->Items().Strings(0), "hit");
  EXPECT_EQ(form.cmbDir->Items().Strings(0), root.Path());
}

TEST_F(MainWindow, ErrorInAHandlerIsShownInTheErrorBox) {
  TForm1& form = Open();
  struct Case {
    std::string message, shown;
  };
  // "ファイルが壊れています", "ファイルが壊れています."
  const Case cases[] = {
      {"\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7",
       "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"
       "\x2e"},
      {"disk full", "disk full."},
      {"done.", "done."},
      {"stop!", "stop!"},
      {"(x)", "(x)"}};
  for (const Case& c : cases) {
    // The handler runs when the text is typed and its exception leaves it uncaught, so the box can
    // only come from the code that called the handler. Each case puts its own handler in place of
    // the one before.
    form.cmbFindText->OnChange = [&](ui::TObject*) { throw ui::Exception(c.message); };
    const DialogSeen box = AnswerDialog([&] { TypeInto(form.cmbFindText->Handle(), "x"); });
    ASSERT_TRUE(box.seen) << c.message;
    EXPECT_EQ(box.caption, "Korvane Grep");
    // A full stop is added only where the message does not already end in a punctuation mark:
    // "disk full" gains one, while "done.", "stop!" and "(x)" stay as they are. The Japanese text
    // gets the one-byte full stop behind its last two-byte character.
    EXPECT_EQ(box.texts, std::vector<std::string>{c.shown});
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
  }
  // The window goes on working after the error.
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

}  // namespace
}  // namespace korvane
