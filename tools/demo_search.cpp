// Enters a search text into a running Korvane Grep window as typing does (the
// edit's own change notification reaches the window), starts the search, waits for its end and
// prints the window's rectangle (left top width height), for scripts/run to take its screenshot.
// With --menu it opens the result list's context menu on the selected row instead, as the menu
// key does, and prints the rectangle once the menu shows.
//   demo_search TEXT
//   demo_search --menu
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  const char* className;
  HWND found;
};

// The first descendant of that class, in z-order (the tab order).
HWND FindChild(HWND parent, const char* className) {
  Search search{className, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, search->className) != 0) return TRUE;
        search->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HWND window = nullptr;
  for (int i = 0; i < 300 && window == nullptr; ++i) {
    window = FindWindowA("KorvaneForm", nullptr);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) return 1;
  Sleep(500);
  if (std::string(argv[1]) == "--menu") {
    const HWND list = FindChild(window, "SysListView32");
    if (!list) return 1;
    // A click on the first row, just below the column headers, gives the
    // list the focus and selects the row (a pointer of this process would
    // mean nothing to the window's).
    RECT header{};
    GetWindowRect(FindWindowExA(list, nullptr, "SysHeader32", nullptr), &header);
    const LPARAM row = MAKELPARAM(12, header.bottom - header.top + 6);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, row);
    PostMessageA(list, WM_LBUTTONUP, 0, row);
    Sleep(500);
    // Posted: the menu runs its own loop in the window's thread.
    PostMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
    for (int i = 0; i < 50 && FindWindowA("#32768", nullptr) == nullptr; ++i) Sleep(100);
    Sleep(500);
    RECT rect;
    GetWindowRect(window, &rect);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
    return 0;
  }
  const HWND searchBox = FindChild(window, "ComboBox");
  const HWND edit = searchBox ? FindWindowExA(searchBox, nullptr, "Edit", nullptr) : nullptr;
  const HWND list = FindChild(window, "SysListView32");
  const HWND status = FindChild(window, "msctls_statusbar32");
  if (!edit || !list || !status) return 1;

  // Replacing the selection is an edit of the user's kind, and takes a
  // Japanese text (ANSI code page bytes) whole.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(argv[1]));
  Sleep(500);
  PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageA(edit, WM_KEYUP, VK_RETURN, 1 | 0xC0000000u);
  for (int i = 0; i < 600 && SendMessageA(status, SB_GETTEXTLENGTHA, 0, 0) == 0; ++i) Sleep(100);
  // Select the first row, as after a click on it.
  LVITEMA item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  Sleep(500);
  RECT rect;
  GetWindowRect(window, &rect);
  std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
              rect.bottom - rect.top);
  return 0;
}
