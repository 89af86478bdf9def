// Drives the real main window in process, as a user would: typing into the
// boxes the way a keyboard does (so change notifications fire), pressing keys
// through the application's message loop, clicking buttons, and answering a
// modal dialog from a timer while it runs its own loop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace korvane::test {

// Handles every pending message as the application's loop does, then returns.
void PumpPending();
// Handles every pending message, a few rounds, so that posted work lands.
void Pump(int rounds = 3);

// Replaces the edit text of a combo box as typing does.
void TypeInto(HWND comboBox, const std::string& text);

// Clicks a button or check box; returns once its handler has run.
void Click(HWND button);

// Posts a key press (down and up) to the focused window and pumps; with
// `shift`, the Shift key counts as held meanwhile.
void PressKey(WORD key, bool shift = false);
// Posts a typed character to the focused window and pumps.
void TypeCharacter(char character);
// Alt with a letter, as the system delivers it.
void PressAltKey(char letter);

// The control that has the focus: a combo box for its inner edit field.
HWND FocusedControl();

std::string WindowTextOf(HWND window);

// The push buttons among `buttons` that wear the default frame.
std::vector<HWND> FramedButtons(const std::vector<HWND>& buttons);

// What a modal dialog showed when it was answered.
struct DialogSeen {
  bool seen = false;
  std::string caption;
  std::vector<std::string> texts;    // the static texts
  std::vector<std::string> buttons;  // the buttons' captions
  bool hasIcon = false;
};

// Runs `action`; whenever a modal dialog of this thread shows up meanwhile,
// records it and presses its button with `answerKey` (VK_RETURN or VK_ESCAPE).
DialogSeen AnswerDialog(const std::function<void()>& action, WORD answerKey = VK_RETURN);

// What a pop-up menu showed when it was answered: its items' texts (empty for
// a separator), which of them could be chosen (never a separator), and the
// default one's place.
struct MenuSeen {
  bool seen = false;
  std::vector<std::string> items;
  std::vector<bool> enabled;
  int defaultItem = -1;
};

// Runs `action`; when a pop-up menu of this thread opens meanwhile, records
// it, then types `mnemonic` into it (0: none) and, should it still be open,
// closes it with Esc.
MenuSeen AnswerMenu(const std::function<void()>& action, char mnemonic);

// Posts a key press (down and up) to the focused window with the given
// modifier keys held (VK_SHIFT, VK_CONTROL), as the system delivers it: F10
// comes as a system key. Pumps.
void PressKeyHolding(WORD key, const std::vector<int>& held);

// The clipboard's text as CF_TEXT bytes and as CF_UNICODETEXT, as programs of
// either kind read it; empty when there is none.
std::string ClipboardBytes();
std::wstring ClipboardWide();

// The texts of one row of a list view, read from the control itself.
std::vector<std::string> ListRow(HWND listView, int row);
int ListCount(HWND listView);
// The tooltip of this thread that has the list view as its tool, or null.
HWND TipOf(HWND listView);

// A file in the folder of the running program, where the history files live.
std::string BesideExecutable(const char* name);
// Removes the history files (or directories of their names) there.
void RemoveHistoryFiles();

// Puts text (CF_TEXT), a picture only, or nothing on the clipboard. The text
// is there when it says true.
bool SetClipboardText(const std::string& text);
void SetClipboardPicture();

}  // namespace korvane::test
