// Errors of the machinery (memory, threads) reach the user in the real error
// box with Japanese texts of the program's own, never with the runtime's
// English ones. Japanese texts are written as their code page 932 bytes, with
// the text above them.
#include <windows.h>

#include <gtest/gtest.h>

#include <system_error>

#include "FailingAllocation.h"
#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/BackgroundSearch.h"
#include "app/SrchFrmF.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace korvane {
namespace {

using test::AnswerDialog;
using test::DialogSeen;
using test::kFound;
using test::ListCount;
using test::TypeInto;

// "メモリが足りません."
const char kOutOfMemoryShown[] =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x2e";
// "検索を開始できません."
const char kCannotStartShown[] =
    "\x8c\x9f\x8d\xf5\x82\xf0\x8a\x4a\x8e\x6e\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x2e";

class ErrorText : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }

  // The error box as the user sees it: the text alone, the title, the stop
  // icon and OK; the window takes input again.
  void ExpectErrorBox(const DialogSeen& box, const char* text) {
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.caption, "Korvane Grep");
    EXPECT_EQ(box.texts, std::vector<std::string>{text});
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
  }
};

// Memory runs out for the search's reading buffers (and for anything larger):
// the run ends in the error box, with no history written and no count.
TEST_F(ErrorText, OutOfMemoryDuringASearch) {
  test::TempFolder root;
  for (int i = 0; i < 20; ++i) root.WriteFile("d" + std::to_string(i) + "/a.txt", "hit\n");
  FillIn("hit", root.Path());
  const size_t refusedBefore = test::AllocationsFail::Refused();
  DialogSeen box;
  {
    test::AllocationsFail outOfMemory(64 * 1024);
    box = AnswerDialog([&] { ClickStart(); });
  }
  test::Pump();
  EXPECT_GT(test::AllocationsFail::Refused(), refusedBefore);
  ExpectErrorBox(box, kOutOfMemoryShown);
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "");
  EXPECT_EQ(GetFileAttributesA(test::BesideExecutable("str.rrk").c_str()), INVALID_FILE_ATTRIBUTES);
  // With memory back, the same search runs as ever.
  const DialogSeen none = AnswerDialog([&] { ClickStart(); });
  test::Pump();
  EXPECT_FALSE(none.seen);
  EXPECT_EQ(ListCount(form_->ListView1->Handle()), 20);
  EXPECT_EQ(form_->StatusBar1->SimpleText(), "20" + kFound);
}

// The search thread cannot be started (the system refuses a thread, as
// std::thread reports it): the click ends in the error box.
TEST_F(ErrorText, SearchThatCannotStart) {
  test::TempFolder root;
  root.WriteFile("a.txt", "hit\n");
  const std::unique_ptr<FileSystem> files = CreateFileSystem();
  RunServices noThreads;
  noThreads.startThread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  bool ran = false;
  form_->OKBtn->OnClick = [&](ui::TObject*) {
    BackgroundSearch search(*files, FolderSearchInputs{root.Path(), "*.*", "hit", false, true},
                            AnsiCaseFolding(), 2, noThreads);
    search.Run(form_->Handle(), [](const HitChunk&) {});
    ran = true;
  };
  TypeInto(form_->cmbFindText->Handle(), "hit");
  const DialogSeen box = AnswerDialog([&] { ClickStart(); });
  EXPECT_FALSE(ran);
  ExpectErrorBox(box, kCannotStartShown);
}

// Out of memory anywhere in a handler, whatever the allocation: the same text.
TEST_F(ErrorText, OutOfMemoryInAnyHandler) {
  form_->cmbFindText->OnChange = [](ui::TObject*) {
    test::AllocationsFail outOfMemory(1);
    std::string grown(100, 'x');
    grown.reserve(1000);
  };
  const DialogSeen box = AnswerDialog([&] { TypeInto(form_->cmbFindText->Handle(), "x"); });
  ExpectErrorBox(box, kOutOfMemoryShown);
}

}  // namespace
}  // namespace korvane
