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

namespace korvane {
namespace {

using test::AnswerDialog;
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
  TypeInto(form_->cmbFindText->Handle(), "hit");
  TypeInto(form_->cmbDir->Handle(), root.Path());
  // Delivered while the walk lets messages through, with the window disabled.
  PostMessageA(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({other})), 0);
  const DialogSeen seen = AnswerDialog([&] {
    SendMessageA(form_->OKBtn->Handle(), BM_CLICK, 0, 0);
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

  TypeInto(form_->cmbFindText->Handle(), "hit");
  TypeInto(form_->cmbDir->Handle(), root.Path());
  SendMessageA(form_->OKBtn->Handle(), BM_CLICK, 0, 0);
  Pump();
  ASSERT_EQ(ListCount(form_->ListView1->Handle()), 2);
  DoubleClickRow(1);
  DoubleClickRow(0);
  // A file in a drive's root: the root, with its backslash, is the folder.
  SendMessageA(form_->SubDirCheck->Handle(), BM_CLICK, 0, 0);
  TypeInto(form_->cmbDir->Handle(), "C:\\*.kgopen");
  SendMessageA(form_->OKBtn->Handle(), BM_CLICK, 0, 0);
  Pump();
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
  TypeInto(form_->cmbFindText->Handle(), "hit");
  TypeInto(form_->cmbDir->Handle(), root.Path());
  SendMessageA(form_->OKBtn->Handle(), BM_CLICK, 0, 0);
  Pump();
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

}  // namespace
}  // namespace korvane
