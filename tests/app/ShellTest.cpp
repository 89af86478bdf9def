// Folder choice by dropping and browsing, and opening a hit with the shell,
// in the real window with the real shell calls. Japanese texts are written as
// their code page 932 bytes, with the text above them.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/SrchFrmF.h"
#include "support/TempFolder.h"
#include "ui/Screen.h"
#include "ui/Shell.h"

namespace korvane {
namespace {

using test::AnswerDialog;
using test::Click;
using test::DialogSeen;
using test::ListCount;
using test::Pump;
using test::TypeInto;

// "ﾄﾞﾛｯﾌﾟできるのはﾌｫﾙﾀﾞだけです"
const char kOnlyFolders[] =
    "\xc4\xde\xdb\xaf\xcc\xdf\x82\xc5\x82\xab\x82\xe9\x82\xcc\x82\xcd\xcc\xab\xd9\xc0\xde\x82\xbe"
    "\x82\xaf\x82\xc5\x82\xb7";

// A drop handle as the shell makes it: DROPFILES and the paths, in global memory.
HDROP MakeDrop(const std::vector<std::string>& paths) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& path : paths) size += path.size() + 1;
  const HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  char* out = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
  for (const std::string& path : paths) {
    memcpy(out, path.c_str(), path.size() + 1);
    out += path.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

class Shell : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }

  // Drops the paths on the window; the drop data must have been released by
  // the time the message was handled, whatever came of it.
  DialogSeen Drop(const std::vector<std::string>& paths) {
    const HDROP drop = MakeDrop(paths);
    const DialogSeen seen = AnswerDialog([&] {
      PostMessageA(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
      Pump();
    });
    EXPECT_EQ(GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE))
        << "drop data not released";
    return seen;
  }
};

TEST_F(Shell, DropsSetTheFolderBoxOnlyForAFolderFirst) {
  test::TempFolder root;
  const std::string folder = root.MakeFolder("dropped");
  const std::string file = root.WriteFile("file.txt", "x");
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    bool accepted;
  };
  const Case cases[] = {
      {"a folder", {folder}, true},
      {"a drive root", {"Z:\\"}, true},
      {"a file", {file}, false},
      {"a file, then a folder", {file, folder}, false},
      {"a folder, then a file", {folder, file}, true},
      {"a path that does not exist", {root.PathOf("gone")}, false},
      {"a drive that does not exist", {"Q:\\"}, false},
  };
  for (const Case& c : cases) {
    form_->cmbDir->SetText("before");
    const DialogSeen message = Drop(c.paths);
    EXPECT_EQ(form_->cmbDir->Text(), c.accepted ? c.paths[0] : "before") << c.name;
    EXPECT_EQ(message.seen, !c.accepted) << c.name;
    if (message.seen) {
      EXPECT_EQ(message.caption, "Korvane Grep");
      EXPECT_EQ(message.texts, std::vector<std::string>{kOnlyFolders});
    }
  }
  // Neither the start button, the lists nor the rows change.
  EXPECT_FALSE(form_->OKBtn->Enabled());
  EXPECT_EQ(form_->cmbDir->Items().Count(), 0);
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 0);
}

TEST_F(Shell, DropDuringARunChangesNothing) {
  test::TempFolder root;
  for (int i = 0; i < 20; ++i) root.WriteFile("d" + std::to_string(i) + "/f.txt", "hit\n");
  const std::string other = root.MakeFolder("other");
  FillIn("hit", root.Path());
  // Delivered while the walk lets messages through, with the window disabled.
  PostMessageA(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other})), 0);
  const DialogSeen seen = AnswerDialog([&] {
    ClickStart();
    Pump();
  });
  EXPECT_FALSE(seen.seen);
  EXPECT_EQ(form_->cmbDir->Text(), root.Path());
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 20);
  EXPECT_EQ(form_->cmbDir->Items().Strings(0), root.Path());
}

TEST_F(Shell, BrowserShowsItsInstructionAndCancelKeepsTheText) {
  TypeInto(form_->cmbDir->Handle(), "half-typ");
  const DialogSeen browser = AnswerDialog([&] { test::PressAltKey('b'); }, VK_ESCAPE);
  ASSERT_TRUE(browser.seen);
  // "フォルダを選択してください"
  EXPECT_NE(std::find(browser.texts.begin(), browser.texts.end(),
                      "\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xf0\x91\x49\x91\xf0\x82\xb5\x82\xc4\x82"
                      "\xad\x82\xbe\x82\xb3\x82\xa2"),
            browser.texts.end());
  EXPECT_EQ(form_->cmbDir->Text(), "half-typ");
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
}

// The shell opens files of a made-up type, registered in the test's Wine
// prefix, with a recorder program that notes the file and the folder it was
// started in.
class OpenHit : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    const std::string recorder = test::BesideExecutable("record_open.exe");
    const std::string command = "\"" + recorder + "\" \"%1\"";
    RegSetValueA(HKEY_CLASSES_ROOT, ".kgopen", REG_SZ, "KorvaneTest.Opened", 0);
    RegSetValueA(HKEY_CLASSES_ROOT, "KorvaneTest.Opened\\shell\\open\\command", REG_SZ,
                 command.c_str(), 0);
    log_ = log_folder_.PathOf("opened.log");
    SetEnvironmentVariableA("KORVANE_OPEN_LOG", log_.c_str());
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "KorvaneTest.Opened");
    RegDeleteTreeA(HKEY_CLASSES_ROOT, ".kgopen");
    Shell::TearDown();
  }

  void DoubleClickRow(int row) {
    const HWND list = form_->ListView1->Handle();
    SetFocus(list);
    LVITEMA item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
    const LPARAM at = MAKELPARAM(label.left + 3, (label.top + label.bottom) / 2);
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
    Pump();
  }

  // The lines the recorder wrote, once `count` have arrived.
  std::vector<std::string> Opened(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 200 && lines.size() < count; ++i) {
      Sleep(50);
      Pump(1);
      lines.clear();
      std::ifstream in(log_);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }

  test::TempFolder log_folder_;
  std::string log_;
};

TEST_F(OpenHit, DoubleClickOpensTheRowsFileInItsFolder) {
  test::TempFolder root;
  const std::string file = root.WriteFile("sub/a.kgopen", "hit one\nhit two\n");
  const std::string rootFile = "C:\\kg-root-test.kgopen";
  std::ofstream(rootFile) << "hit\n";

  ASSERT_FALSE(Search("hit", root.Path()).seen);
  ASSERT_EQ(ListCount(form_->ListView1->Handle()), 2);
  DoubleClickRow(1);
  DoubleClickRow(0);
  // A file in a drive's root: the root, with its backslash, is the folder.
  Click(form_->SubDirCheck->Handle());
  ASSERT_FALSE(Search("hit", "C:\\*.kgopen").seen);
  ASSERT_EQ(ListCount(form_->ListView1->Handle()), 1);
  DoubleClickRow(0);

  const std::string folder = root.PathOf("sub");
  EXPECT_EQ(Opened(3), (std::vector<std::string>{file + "|" + folder, file + "|" + folder,
                                                 rootFile + "|C:\\"}));
  // The list keeps its rows and selection, and the window takes input at once.
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 1);
  EXPECT_EQ(SendMessageA(form_->ListView1->Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                         LVNI_SELECTED),
            0);
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
  DeleteFileA(rootFile.c_str());
}

TEST_F(OpenHit, NoSelectedRowOpensNothing) {
  test::TempFolder root;
  const std::string file = root.WriteFile("a.kgopen", "hit\n");
  ASSERT_FALSE(Search("hit", root.Path()).seen);
  ASSERT_EQ(ListCount(form_->ListView1->Handle()), 1);
  // Below the only row: nothing is selected.
  SendNotifyMessageA(form_->ListView1->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 200));
  // Longer than an open takes here (the row's open below is logged well
  // within it): still no log.
  for (int i = 0; i < 60; ++i) {
    Sleep(50);
    Pump(1);
  }
  EXPECT_EQ(GetFileAttributesA(log_.c_str()), INVALID_FILE_ATTRIBUTES) << "something was opened";
  // The recorder does log an open in this set-up, once a row is selected.
  const DWORD start = GetTickCount();
  DoubleClickRow(0);
  const std::string folder = root.Path().substr(0, root.Path().size() - 1);
  EXPECT_EQ(Opened(1), std::vector<std::string>{file + "|" + folder});
  std::printf("[ measured ] an open was logged after %lu ms\n",
              static_cast<unsigned long>(GetTickCount() - start));
}

// A row whose file is gone by the time it is opened: the program shows no
// message of its own (what the shell shows is the shell's) and the window
// takes input at once.
TEST_F(OpenHit, AFileThatIsGoneOpensWithoutAWordOfTheProgram) {
  test::TempFolder root;
  const std::string file = root.WriteFile("a.kgopen", "hit\n");
  ASSERT_FALSE(Search("hit", root.Path()).seen);
  ASSERT_EQ(ListCount(form_->ListView1->Handle()), 1);
  ASSERT_TRUE(DeleteFileA(file.c_str()));
  const DialogSeen seen = AnswerDialog([&] { DoubleClickRow(0); });
  if (seen.seen) EXPECT_NE(seen.caption, "Korvane Grep");
  for (int i = 0; i < 40; ++i) {
    Sleep(50);
    Pump(1);
  }
  EXPECT_EQ(GetFileAttributesA(log_.c_str()), INVALID_FILE_ATTRIBUTES) << "something was opened";
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 1);
}

// The shell's call that opens a folder with an item selected, recorded in
// its place: the path the item list names, the number of further items and
// the flags. (The real call would leave a file manager window open.)
std::vector<std::string> shownInFolder;
HRESULT WINAPI RecordShowInFolder(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY,
                                  DWORD flags) {
  char path[MAX_PATH] = {};
  SHGetPathFromIDListA(folder, path);
  shownInFolder.push_back(std::string(path) + "|" + std::to_string(count) + "|" +
                          std::to_string(flags));
  return S_OK;
}

// "表" (its second byte is a backslash's), "ソ.txt" (the same), "検索 hit"
const std::string kTable = "\x95\x5c";
const std::string kSoFile = "\x83\x5c.kgopen";
const std::string kJapaneseLine = "\x8c\x9f\x8d\xf5 hit";

std::wstring Widened(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// The menu's items as the menu shows them.
const std::vector<std::string> kMenuItems = {
    // "開く(&O)", "ファイルの場所を開く(&F)", "", "パスをコピー(&P)",
    // "行をコピー(&C)\tCtrl+C", "すべての行をコピー(&A)"
    "\x8a\x4a\x82\xad(&O)",
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8f\xea\x8f\x8a\x82\xf0\x8a\x4a\x82\xad(&F)",
    "",
    "\x83\x70\x83\x58\x82\xf0\x83\x52\x83\x73\x81\x5b(&P)",
    "\x8d\x73\x82\xf0\x83\x52\x83\x73\x81\x5b(&C)\tCtrl+C",
    "\x82\xb7\x82\xd7\x82\xc4\x82\xcc\x8d\x73\x82\xf0\x83\x52\x83\x73\x81\x5b(&A)"};

enum class Way { RightClick, ShiftF10, MenuKey };

// The result list's context menu and Ctrl+C, with the real menu, the real
// clipboard and the open of the double-click; the folder window's shell call
// recorded.
class ListMenu : public OpenHit {
 protected:
  void SetUp() override {
    OpenHit::SetUp();
    realShowInFolder_ = ui::OpenFolderAndSelectItems;
    ui::OpenFolderAndSelectItems = RecordShowInFolder;
    shownInFolder.clear();
  }
  void TearDown() override {
    ui::OpenFolderAndSelectItems = realShowInFolder_;
    DeleteFileA(rootFile_.c_str());
    OpenHit::TearDown();
  }

  // Three rows: a plain one, one in folder 表 of file ソ.kgopen with a
  // Japanese line, and one in a drive's root.
  void SearchThreeRows() {
    plain_ = tree_.WriteFile("a.kgopen", "hit one\n");
    japanese_ = tree_.WriteFile(kTable + "/" + kSoFile, kJapaneseLine + "\n");
    std::ofstream(rootFile_) << "root hit\n";
    ASSERT_FALSE(Search("hit", tree_.Path()).seen);
    ASSERT_EQ(ListCount(List()), 2);
    // The root's file comes on its own, appended: one list, three kinds.
    form_->ListView1->Items().Add(rootFile_, "1", "root hit");
    Pump();
    ASSERT_EQ(ListCount(List()), 3);
    ASSERT_EQ(test::ListRow(List(), 0)[0], plain_);
    ASSERT_EQ(test::ListRow(List(), 1)[0], japanese_);
  }

  HWND List() const { return form_->ListView1->Handle(); }

  // A click, a double-click and a right-click `at` a point of a row outside
  // its path column, with row 1 selected before each.
  void ClickOutsideThePathColumn(LPARAM at);

  // Selects a row as a click does; -1: none.
  void Select(int row) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&item));
    if (row >= 0) {
      item.state = item.stateMask;
      SendMessageA(List(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
  }

  int Selected() const {
    return static_cast<int>(
        SendMessageA(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }

  // Opens the menu on the list (a right-click on `row`, or a key on the
  // selected row) and types `mnemonic` into it.
  test::MenuSeen Menu(Way way, char mnemonic, int row = -1) {
    SetFocus(List());
    Pump();
    return test::AnswerMenu(
        [&] {
          switch (way) {
            case Way::RightClick: {
              RECT label{};
              label.left = LVIR_LABEL;
              SendMessageA(List(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
              const LPARAM at = MAKELPARAM(label.left + 3, (label.top + label.bottom) / 2);
              PostMessageA(List(), WM_RBUTTONDOWN, MK_RBUTTON, at);
              PostMessageA(List(), WM_RBUTTONUP, 0, at);
              Pump();
              break;
            }
            case Way::ShiftF10:
              test::PressKeyHolding(VK_F10, {VK_SHIFT});
              break;
            case Way::MenuKey:
              test::PressKeyHolding(VK_APPS, {});
              break;
          }
          Pump();
        },
        mnemonic);
  }

  test::TempFolder tree_;
  std::string plain_, japanese_;
  const std::string rootFile_ = "C:\\kg-menu-root.kgopen";
  ui::OpenFolderAndSelectItemsCall realShowInFolder_ = nullptr;
};

// Every way of asking for the menu shows it, on the row it was asked on,
// with open in bold; copying the path proves which row it acted on.
TEST_F(ListMenu, OpensByMouseAndKeysOnTheSelectedRow) {
  SearchThreeRows();
  struct Case {
    const char* name;
    Way way;
    int row;
  };
  const Case cases[] = {{"right-click", Way::RightClick, 1},
                        {"Shift+F10", Way::ShiftF10, 2},
                        {"the menu key", Way::MenuKey, 0}};
  for (const Case& c : cases) {
    if (c.way != Way::RightClick) Select(c.row);
    test::SetClipboardText("before");
    const test::MenuSeen menu = Menu(c.way, 'p', c.row);
    ASSERT_TRUE(menu.seen) << c.name;
    EXPECT_EQ(menu.items, kMenuItems) << c.name;
    EXPECT_EQ(menu.enabled, (std::vector<bool>{true, true, false, true, true, true})) << c.name;
    EXPECT_EQ(menu.defaultItem, 0) << c.name;
    EXPECT_EQ(Selected(), c.row) << c.name;
    EXPECT_EQ(test::ClipboardBytes(), test::ListRow(List(), c.row)[0]) << c.name;
  }
  // The keys that open the menu leave no second menu and no other trace: the
  // window is open and takes input.
  EXPECT_TRUE(IsWindow(form_->Handle()));
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
}

// Each command on each kind of row: the clipboard as the bytes are (CF_TEXT)
// and as a Unicode program reads it; the folder window's call; the open.
TEST_F(ListMenu, CommandsOnEveryKindOfRow) {
  SearchThreeRows();
  // "表\ソ.kgopen" and "検索 hit" as Unicode.
  const std::wstring wideJapanese = Widened(tree_.Path()) + L"\u8868\\\u30bd.kgopen";
  struct Case {
    const char* name;
    int row;
    std::string path;
    std::wstring widePath;
    std::string line;
    std::wstring wideLine;
    std::string folder;  // the open's working folder
  };
  const Case cases[] = {
      {"plain", 0, plain_, Widened(plain_), "hit one", L"hit one",
       tree_.Path().substr(0, tree_.Path().size() - 1)},
      {"a 0x5C trail byte", 1, japanese_, wideJapanese, kJapaneseLine, L"\u691c\u7d22 hit",
       tree_.PathOf(kTable)},
      {"in a drive root", 2, rootFile_, Widened(rootFile_), "root hit", L"root hit", "C:\\"},
  };
  std::vector<std::string> expectedOpens, expectedShown;
  for (const Case& c : cases) {
    Select(c.row);
    ASSERT_TRUE(Menu(Way::ShiftF10, 'p').seen) << c.name;
    EXPECT_EQ(test::ClipboardBytes(), c.path) << c.name;
    EXPECT_EQ(test::ClipboardWide(), c.widePath) << c.name;

    const std::string row = c.path + "\t1\t" + c.line;
    const std::wstring wideRow = c.widePath + L"\t1\t" + c.wideLine;
    ASSERT_TRUE(Menu(Way::ShiftF10, 'c').seen) << c.name;
    EXPECT_EQ(test::ClipboardBytes(), row) << c.name;
    EXPECT_EQ(test::ClipboardWide(), wideRow) << c.name;

    // Ctrl+C: the row, as the menu's command, typed into the list.
    test::SetClipboardText("before");
    SetFocus(List());
    test::PressKeyHolding('C', {VK_CONTROL});
    EXPECT_EQ(test::ClipboardBytes(), row) << c.name;
    EXPECT_EQ(test::ClipboardWide(), wideRow) << c.name;

    ASSERT_TRUE(Menu(Way::ShiftF10, 'f').seen) << c.name;
    expectedShown.push_back(c.path + "|0|0");
    EXPECT_EQ(shownInFolder, expectedShown) << c.name;

    ASSERT_TRUE(Menu(Way::ShiftF10, 'o').seen) << c.name;
    expectedOpens.push_back(c.path + "|" + c.folder);
    EXPECT_EQ(Opened(expectedOpens.size()), expectedOpens) << c.name;
    // The list keeps its rows and its selection.
    EXPECT_EQ(ListCount(List()), 3) << c.name;
    EXPECT_EQ(Selected(), c.row) << c.name;
  }
}

// A row of a relative folder text holds a relative path: the folder window
// is asked for the file's full path.
TEST_F(ListMenu, OpenFolderOfARelativeRow) {
  const std::string file = tree_.WriteFile("rel/a.kgopen", "hit\n");
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  SetCurrentDirectoryA(tree_.Path().c_str());
  ASSERT_FALSE(Search("hit", "rel").seen);
  ASSERT_EQ(ListCount(List()), 1);
  EXPECT_EQ(test::ListRow(List(), 0)[0], "rel\\a.kgopen");
  Select(0);
  ASSERT_TRUE(Menu(Way::MenuKey, 'f').seen);
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(shownInFolder, std::vector<std::string>{file + "|0|0"});
}

// Every row, one a line, with no row selected too; the hourglass meanwhile is
// the same cursor object the search shows, back to normal afterwards.
TEST_F(ListMenu, CopyAllRows) {
  SearchThreeRows();
  Select(-1);
  const test::MenuSeen menu = Menu(Way::MenuKey, 'a');
  ASSERT_TRUE(menu.seen);
  EXPECT_EQ(menu.enabled, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_EQ(test::ClipboardBytes(), plain_ + "\t1\thit one\r\n" + japanese_ + "\t1\t" +
                                        kJapaneseLine + "\r\n" + rootFile_ + "\t1\troot hit\r\n");
  EXPECT_EQ(test::ClipboardWide(), Widened(plain_) + L"\t1\thit one\r\n" + Widened(tree_.Path()) +
                                       L"\u8868\\\u30bd.kgopen\t1\t\u691c\u7d22 hit\r\n" +
                                       Widened(rootFile_) + L"\t1\troot hit\r\n");
  EXPECT_EQ(ui::Screen.Cursor(), ui::crDefault);
}

// Without rows the menu's commands are all greyed, and choosing one does
// nothing; without a selected row only the copy of every row is there.
// Ctrl+C without a selected row leaves the clipboard alone.
TEST_F(ListMenu, EmptyListOrNoSelectedRowGreysTheRowCommands) {
  test::SetClipboardText("before");
  for (const Way way : {Way::ShiftF10, Way::MenuKey}) {
    const test::MenuSeen empty = Menu(way, 'a');
    ASSERT_TRUE(empty.seen);
    EXPECT_EQ(empty.items, kMenuItems);
    EXPECT_EQ(empty.enabled, (std::vector<bool>{false, false, false, false, false, false}));
  }
  test::PressKeyHolding('C', {VK_CONTROL});
  EXPECT_EQ(test::ClipboardBytes(), "before");

  SearchThreeRows();
  Select(-1);
  for (const char key : {'o', 'f', 'p', 'c'}) {
    const test::MenuSeen menu = Menu(Way::ShiftF10, key);
    ASSERT_TRUE(menu.seen) << key;
    EXPECT_EQ(menu.enabled, (std::vector<bool>{false, false, false, false, false, true})) << key;
  }
  test::PressKeyHolding('C', {VK_CONTROL});
  EXPECT_EQ(test::ClipboardBytes(), "before");
  EXPECT_TRUE(shownInFolder.empty());
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
}

// A row is picked in its path column only: a click, a double-click or a
// right-click in another column of a row drops the selection, opens nothing,
// and the menu there offers only the copy of every row.
TEST_F(ListMenu, ClicksOutsideThePathColumnActOnNoRow) {
  SearchThreeRows();
  RECT bounds{};
  bounds.left = LVIR_BOUNDS;
  SendMessageA(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds));
  // In the line number column and in the contents column of the first row
  // (after 220 and 50 pixels of path and line number).
  for (const int x : {245, 300}) {
    SCOPED_TRACE(x);
    ClickOutsideThePathColumn(MAKELPARAM(x, (bounds.top + bounds.bottom) / 2));
  }
}

void ListMenu::ClickOutsideThePathColumn(LPARAM at) {
  Select(1);
  SetFocus(List());
  PostMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(List(), WM_LBUTTONUP, 0, at);
  PostMessageA(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageA(List(), WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_EQ(Selected(), -1);
  for (int i = 0; i < 60; ++i) {
    Sleep(50);
    Pump(1);
  }
  EXPECT_EQ(GetFileAttributesA(log_.c_str()), INVALID_FILE_ATTRIBUTES) << "something was opened";

  Select(1);
  const test::MenuSeen menu = test::AnswerMenu(
      [&] {
        PostMessageA(List(), WM_RBUTTONDOWN, MK_RBUTTON, at);
        PostMessageA(List(), WM_RBUTTONUP, 0, at);
        Pump();
      },
      0);
  ASSERT_TRUE(menu.seen);
  EXPECT_EQ(menu.enabled, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_EQ(Selected(), -1);
}

}  // namespace
}  // namespace korvane
