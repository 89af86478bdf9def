// The result list filled with many rows as a search finds them, and what a
// user does with them: a key typed into the list, which selects the next row
// that starts with it, and a copy of every row. The window tests check what
// these do on a list of thousands of rows; the window benchmark
// (bench/window_figures.cpp) prints their time and memory on a million.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/SrchFrmF.h"
#include "ui/Screen.h"

namespace korvane::test {

inline double Milliseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The text of every row, and of its file's path.
inline std::string ManyRowsPath(int file) {
  return "C:\\work\\project\\src\\module" + std::to_string(file) + "\\source.cpp";
}
inline const char* const kManyRowsText = "    const int value = compute(index, limit); // a line";

// A key pressed in the list, and the row selected afterwards when it is
// pressed on row 0 of a list of ManyRowsPath rows.
struct ListKey {
  const char* name;
  UINT message;
  wchar_t key;
  const char* text;  // as the list asks for it; nullptr: no typed text
  int expected;      // the row selected afterwards
};

inline const std::vector<ListKey>& ListKeys() {
  // "表" (a kanji)
  static const std::vector<ListKey> keys = {
      {"typed 'c', the next row", WM_CHAR, L'c', "c", 1},
      {"typed '#', no row (every file compared)", WM_CHAR, L'#', "#", 0},
      {"typed a kanji, no row (every file compared)", WM_CHAR, L'\u8868', "\x95\x5c", 0},
      {"arrow down, for comparison: the control's own selection", WM_KEYDOWN, VK_DOWN, nullptr, 1},
  };
  return keys;
}

// How the rows are spread over files.
struct RowsShape {
  const char* name;
  int rowsPerFile;
};
inline const std::vector<RowsShape>& RowsShapes() {
  static const std::vector<RowsShape> shapes = {{"50 rows per file", 50}, {"one row per file", 1}};
  return shapes;
}

class ManyRowsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenWindow();
  }

  // `rows` rows as a search finds them: `rowsPerFile` rows per file.
  void FillRows(int rows, int rowsPerFile) {
    form_->ListView1->Items().Clear();
    std::string path;
    for (int row = 0; row < rows; ++row) {
      if (row % rowsPerFile == 0) path = ManyRowsPath(row / rowsPerFile);
      form_->ListView1->Items().Add(path, std::to_string(row % rowsPerFile + 1), kManyRowsText);
    }
    Pump();
    ASSERT_EQ(ListCount(form_->ListView1->Handle()), rows);
  }

  int Selected() const {
    return static_cast<int>(SendMessageA(form_->ListView1->Handle(), LVM_GETNEXTITEM,
                                         static_cast<WPARAM>(-1), LVNI_SELECTED));
  }

  void SelectRow(int row) {
    LVITEMA item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(form_->ListView1->Handle(), LVM_SETITEMSTATE, row,
                 reinterpret_cast<LPARAM>(&item));
  }

  // Presses `key` in the list as a search of its own (after the list's pause
  // between typed keys), from row `from`; returns the key's time.
  double PressKey(const ListKey& key, int from) {
    const HWND list = form_->ListView1->Handle();
    SetFocus(list);
    SelectRow(from);
    Sleep(1100);  // longer than the list's pause that ends a typed text
    const double start = Milliseconds();
    SendMessageW(list, key.message, key.key, 1);
    return Milliseconds() - start;
  }

  // The time of the search alone: the list's question for a typed text, as
  // it asks it, answered by the window.
  double FindAlone(const char* text, int from) {
    const HWND list = form_->ListView1->Handle();
    NMLVFINDITEMA find{};
    find.hdr.hwndFrom = list;
    find.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    find.hdr.code = LVN_ODFINDITEMA;
    find.iStart = from;
    find.lvfi.flags = LVFI_PARTIAL | LVFI_WRAP;
    find.lvfi.psz = text;
    const double start = Milliseconds();
    SendMessageA(GetParent(list), WM_NOTIFY, find.hdr.idFrom, reinterpret_cast<LPARAM>(&find));
    return Milliseconds() - start;
  }

  // Copies every row, as the context menu's command does; returns its time.
  double CopyAll() {
    const double start = Milliseconds();
    form_->CopyAllRowsItemClick();
    return Milliseconds() - start;
  }

  // Checks the copy of a list that FillRows(rows, rowsPerFile) filled, as a
  // reader takes it back from the clipboard: the whole text, its first and
  // last lines as the list shows them, and as many lines as there are rows
  // for a Unicode reader.
  void CheckCopy(int rows, int rowsPerFile, const std::string& text, const std::wstring& wide) {
    const ui::TListItems& items = form_->ListView1->Items();
    ASSERT_EQ(text.size(), items.TextSize(0, items.Count(), "\r\n"));
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              ManyRowsPath(0) + "\t1\t" + kManyRowsText + "\r\n");
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
              ManyRowsPath((rows - 1) / rowsPerFile) + "\t" +
                  std::to_string((rows - 1) % rowsPerFile + 1) + "\t" + kManyRowsText + "\r\n");
    EXPECT_EQ(std::count(wide.begin(), wide.end(), L'\n'), rows);
    EXPECT_EQ(ui::Screen.Cursor(), ui::crDefault);
  }
};

}  // namespace korvane::test
