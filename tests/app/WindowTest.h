// The base of the tests on the real main window: every test starts without
// history files (runs write them beside the test program) and with an empty
// clipboard, and opens its window when it is ready for it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WindowDriver.h"
#include "app/SrchFrmF.h"
#include "ui/ListViewRows.h"

namespace korvane::test {

// What the status bar shows after the count: "個の文字列が見つかりました"
inline const std::string kFound =
    "\x8c\xc2\x82\xcc\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82"
    "\xb5\x82\xbd";

// The window tells the list its new rows at most once a sync interval while
// it runs: a run of a few intervals shows some of its rows before it ends.
// Tests that look for rows during a run grow their trees (at most this many
// times) until a run lasts that long on the machine at hand.
constexpr DWORD kRunLongEnough = 3 * ui::ListViewRows::kSyncInterval;
constexpr int kMostGrowths = 4;

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    RemoveHistoryFiles();
    SetClipboardText("");
  }
  void TearDown() override {
    form_.reset();
    Pump();
    RemoveHistoryFiles();
  }

  // Creates and shows the window; answers (and reports) any message box that
  // its start-up shows.
  DialogSeen OpenWindow() {
    return AnswerDialog([&] {
      form_ = std::make_unique<TForm1>();
      form_->Show(SW_SHOWNORMAL);
      SetForegroundWindow(form_->Handle());
      Pump();
    });
  }

  // Types the search text and the folder, as the user does.
  void FillIn(const std::string& text, const std::string& folder) {
    TypeInto(form_->cmbFindText->Handle(), text);
    TypeInto(form_->cmbDir->Handle(), folder);
  }
  // Clicks the start button; returns when the run has ended.
  void ClickStart() { Click(form_->OKBtn->Handle()); }

  // Types the search text and the folder, then clicks the start button;
  // answers (and reports) any message box that the run shows.
  DialogSeen Search(const std::string& text, const std::string& folder) {
    FillIn(text, folder);
    DialogSeen seen = AnswerDialog([&] { ClickStart(); });
    Pump();
    return seen;
  }

  std::unique_ptr<TForm1> form_;
};

}  // namespace korvane::test
