/*
 * Plays the user against windows of its own thread and reads back what they show. The keyboard
 * helpers post messages to the focused window and then pump, so the handlers have run by the time
 * they return. A modal dialog or menu blocks its caller, so AnswerDialog and AnswerMenu set a 50
 * ms thread timer whose callback runs inside the modal loop, records the window and posts the
 * answering key. Those callbacks reach their record through the file-level pointers watch and
 * menuWatch, which are set only while the action runs.
 */
#include "WindowDriver.h"

#include <commctrl.h>

#include <cstring>

#include "ui/Application.h"

namespace korvane::test {

void PumpPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the next pump to see
      return;
    }
    ui::Application.HandleMessage(message);
  }
}

// The short sleep between rounds gives timers and other threads a chance to post more work, which
// the next round then handles. It is a fixed number of rounds, not a wait until the window is
// idle.
void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    PumpPending();
    Sleep(1);
  }
}

void Click(HWND button) {
  SendMessageA(button, BM_CLICK, 0, 0);
}

void TypeInto(HWND comboBox, const std::string& text) {
  const HWND edit = FindWindowExA(comboBox, nullptr, "Edit", nullptr);
  SetFocus(edit);
  // 0 to -1 selects the whole text, so the replacement overwrites it, and an empty string clears
  // the box.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  Pump();
}

void PressKey(WORD key, bool shift) {
  BYTE previous[256];
  GetKeyboardState(previous);
  if (shift) {
    BYTE held[256];
    std::memcpy(held, previous, sizeof held);
    // A set high bit (0x80) means "down". Shift has a general and a left-hand entry, and both are
    // set so that they agree.
    held[VK_SHIFT] = held[VK_LSHIFT] = 0x80;
    SetKeyboardState(held);
  }
  const HWND target = GetFocus();
  const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
  // The last argument is laid out as the keyboard's: repeat count 1 in the low word and the scan
  // code from bit 16. The key-up below adds bits 30 and 31, "was down" and "being released".
  PostMessageA(target, WM_KEYDOWN, key, 1 | (scan << 16));
  if (key == VK_RETURN || key == VK_ESCAPE) {
    PostMessageA(target, WM_CHAR, key == VK_RETURN ? '\r' : 0x1b, 1 | (scan << 16));
  }
  PostMessageA(target, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
  Pump();
  // Restored only after the pump: the messages are posted, so handlers ask for the Shift state
  // while Pump dispatches them.
  if (shift) SetKeyboardState(previous);
}

void TypeCharacter(char character) {
  PostMessageA(GetFocus(), WM_CHAR, static_cast<unsigned char>(character), 1);
  Pump();
}

std::vector<HWND> FramedButtons(const std::vector<HWND>& buttons) {
  std::vector<HWND> framed;
  for (HWND button : buttons) {
    // The button type is a number in the low style bits, not a flag, so it is masked out and
    // compared whole.
    if ((GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      framed.push_back(button);
    }
  }
  return framed;
}

void PressAltKey(char letter) {
  const HWND target = GetFocus();
  // Bit 29 tells the receiver that Alt is held; the thread's key state is left alone here.
  const LPARAM altDown = 1 | (1 << 29);
  PostMessageA(target, WM_SYSKEYDOWN, VK_MENU, altDown);
  PostMessageA(target, WM_SYSCHAR, static_cast<WPARAM>(letter), altDown);
  PostMessageA(target, WM_SYSKEYUP, VK_MENU, altDown | 0xC0000000u);
  Pump();
}

HWND FocusedControl() {
  HWND focus = GetFocus();
  char className[32] = {};
  GetClassNameA(GetParent(focus), className, sizeof className);
  if (lstrcmpiA(className, "ComboBox") == 0) focus = GetParent(focus);
  return focus;
}

std::string WindowTextOf(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

namespace {

// Lives on AnswerDialog's stack. A timer callback gets no argument of the caller's choosing, so
// LookForDialog and RecordChild find it through `watch`; one pointer means that calls cannot nest.
struct DialogWatch {
  DialogSeen seen;
  WORD answerKey = VK_RETURN;
};
DialogWatch* watch = nullptr;

BOOL CALLBACK RecordChild(HWND child, LPARAM) {
  char className[32] = {};
  GetClassNameA(child, className, sizeof className);
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  if (lstrcmpiA(className, "Static") == 0) {
    if ((style & SS_TYPEMASK) == SS_ICON) {
      watch->seen.hasIcon = true;
    } else {
      const std::string text = WindowTextOf(child);
      if (!text.empty()) watch->seen.texts.push_back(text);
    }
  } else if (lstrcmpiA(className, "Button") == 0) {
    watch->seen.buttons.push_back(WindowTextOf(child));
  }
  return TRUE;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  // "#32770" is the system's window class for dialogs, message boxes included. Returning FALSE
  // stops the enumeration at the first visible one.
  if (lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK LookForDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr || watch == nullptr || watch->seen.seen) return;
  // Raised before the key is posted, so a later tick that still finds the dialog neither records
  // it twice nor posts a second key.
  watch->seen.seen = true;
  watch->seen.caption = WindowTextOf(dialog);
  EnumChildWindows(dialog, RecordChild, 0);
  // The key goes to the dialog's focused control, as typing would.
  const HWND focus = GetFocus();
  // The focus may be null or lie outside the dialog; the dialog itself then gets the key.
  const HWND target = (focus && IsChild(dialog, focus)) ? focus : dialog;
  PostMessageA(target, WM_KEYDOWN, watch->answerKey, 1);
  PostMessageA(target, WM_KEYUP, watch->answerKey, 1 | 0xC0000000u);
}

struct MenuWatch {
  MenuSeen seen;
  char mnemonic = 0;
  bool escaped = false;
};
MenuWatch* menuWatch = nullptr;

BOOL CALLBACK FindMenu(HWND window, LPARAM found) {
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32768") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU

// Works over several ticks. The first that finds a menu records it and posts the mnemonic, or Esc
// when there is none; a later tick that still finds a menu posts Esc, and `escaped` keeps that to
// one.
void CALLBACK LookForMenu(HWND, UINT, UINT_PTR, DWORD) {
  if (menuWatch == nullptr) return;
  HWND popup = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindMenu, reinterpret_cast<LPARAM>(&popup));
  if (popup == nullptr) return;
  const HWND target = GetFocus() ? GetFocus() : popup;
  if (menuWatch->seen.seen) {
    // The key did not close it (a greyed item): Esc, once.
    if (!menuWatch->escaped) PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 1);
    menuWatch->escaped = true;
    return;
  }
  menuWatch->seen.seen = true;
  const auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, kGetMenuHandle, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    menuWatch->seen.items.push_back(text);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    menuWatch->seen.enabled.push_back((state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0);
  }
  // Asks for a position, not a command id. With no default item the call gives -1, the same value
  // MenuSeen starts with.
  menuWatch->seen.defaultItem = static_cast<int>(GetMenuDefaultItem(menu, TRUE, 0));
  if (menuWatch->mnemonic != 0) {
    PostMessageA(target, WM_CHAR, static_cast<unsigned char>(menuWatch->mnemonic), 1);
  } else {
    PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 1);
    menuWatch->escaped = true;
  }
}

}  // namespace

MenuSeen AnswerMenu(const std::function<void()>& action, char mnemonic) {
  MenuWatch current;
  current.mnemonic = mnemonic;
  menuWatch = &current;
  // A timer without a window ignores the id passed in, so the returned one must be kept for
  // KillTimer.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, LookForMenu);
  action();
  KillTimer(nullptr, timer);
  menuWatch = nullptr;
  return current.seen;
}

// The same steps as PressKey, but with any set of modifiers: the key state is swapped in before
// posting and put back only after the pump.
void PressKeyHolding(WORD key, const std::vector<int>& held) {
  BYTE previous[256];
  GetKeyboardState(previous);
  BYTE holding[256];
  std::memcpy(holding, previous, sizeof holding);
  for (int modifier : held) holding[modifier] = 0x80;
  SetKeyboardState(holding);
  const bool system = key == VK_F10;
  const HWND target = GetFocus();
  const UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
  PostMessageA(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | (scan << 16));
  PostMessageA(target, system ? WM_SYSKEYUP : WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
  Pump();
  SetKeyboardState(previous);
}

namespace {

// Returns an empty string if the clipboard cannot be opened or lacks the format. The data handle
// still belongs to the clipboard, so it is unlocked but not freed.
template <typename Char>
std::basic_string<Char> ClipboardData(UINT format) {
  std::basic_string<Char> text;
  if (!OpenClipboard(nullptr)) return text;
  if (const HANDLE data = GetClipboardData(format)) {
    if (const auto* chars = static_cast<const Char*>(GlobalLock(data))) {
      // The block may be larger than its text, so the scan stops at the first zero or at the
      // block's end: "hit" in an 8-byte block gives length 3.
      const size_t size = GlobalSize(data) / sizeof(Char);
      size_t length = 0;
      while (length < size && chars[length] != 0) ++length;
      text.assign(chars, length);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

std::string ClipboardBytes() {
  return ClipboardData<char>(CF_TEXT);
}

std::wstring ClipboardWide() {
  return ClipboardData<wchar_t>(CF_UNICODETEXT);
}

// `watch` must be set before the action starts, since the timer fires inside the action's own
// modal loop. It is cleared before `current` goes out of scope.
DialogSeen AnswerDialog(const std::function<void()>& action, WORD answerKey) {
  DialogWatch current;
  current.answerKey = answerKey;
  watch = &current;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, LookForDialog);
  action();
  KillTimer(nullptr, timer);
  watch = nullptr;
  return current.seen;
}

int ListCount(HWND listView) {
  return static_cast<int>(SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0));
}

HWND TipOf(HWND listView) {
  struct Search {
    HWND list;
    HWND found = nullptr;
  } search{listView};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = s.list;
        // The lookup matches tools registered with the list's own handle as both window and id.
        tool.uId = reinterpret_cast<UINT_PTR>(s.list);
        // The class is compared first, so the tooltip message goes only to tooltip windows.
        if (std::strcmp(name, TOOLTIPS_CLASSA) == 0 &&
            SendMessageA(window, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool))) {
          s.found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Reads the first three columns; a cell longer than 2047 bytes is cut to fit the buffer.
std::vector<std::string> ListRow(HWND listView, int row) {
  std::vector<std::string> cells;
  for (int column = 0; column < 3; ++column) {
    char text[2048] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(listView, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    cells.push_back(text);
  }
  return cells;
}

std::string BesideExecutable(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string program(path);
  // Keeps everything up to and including the last backslash: for C:\bin\t.exe that is at index 6,
  // so 7 characters remain before the name is added.
  return program.substr(0, program.rfind('\\') + 1) + name;
}

void RemoveHistoryFiles() {
  for (const char* name : {"str.rrk", "holder.rrk"}) {
    const std::string path = BesideExecutable(name);
    // A read-only file cannot be deleted, so its attributes are reset first. Failures are ignored,
    // as the name may be a file, a directory or absent; a directory goes only if it is empty.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    RemoveDirectoryA(path.c_str());
  }
}

bool SetClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // The clipboard requires movable memory, and the extra byte holds the terminating zero. Once
  // SetClipboardData succeeds the system owns the block, so it is not freed here.
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  const bool set = SetClipboardData(CF_TEXT, memory) != nullptr;
  CloseClipboard();
  return set;
}

void SetClipboardPicture() {
  OpenClipboard(nullptr);
  EmptyClipboard();
  const HDC screen = GetDC(nullptr);
  // The clipboard takes over the bitmap, so it is not deleted here. With no text format beside it,
  // ClipboardBytes and ClipboardWide return empty strings.
  SetClipboardData(CF_BITMAP, CreateCompatibleBitmap(screen, 8, 8));
  ReleaseDC(nullptr, screen);
  CloseClipboard();
}

}  // namespace korvane::test
