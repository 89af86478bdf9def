// The main window at other pixel densities: laid out at the start for the
// system's density, and laid out again when the system tells it that it moved
// to a screen of another density (WM_DPICHANGED with a suggested rectangle).
// The system's density of Wine is the prefix's LogPixels, read when a process
// starts: the tests at 144 pixels per inch run this program again with it set.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WindowDriver.h"
#include "WindowTest.h"
#include "app/SrchFrmF.h"

namespace korvane {
namespace {

using test::Pump;

// The density a child run of this program was started at, or 0.
constexpr char kDensityVariable[] = "KORVANE_TEST_DPI";

int ScaledTo(int pixels, int dpi) {
  return MulDiv(pixels, dpi, 96);
}

int SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

enum class Dock { None, Top, Right, Client, Bottom };

// The window's design at 96 pixels per inch: left, top, width, height; a
// docked control takes the edge of its parent's client area instead. In the
// order of DesignedControls.
struct Design {
  int left, top, width, height;
  Dock dock;
};

const Design kDesign[] = {
    {0, 0, 583, 113, Dock::Top},       // Panel1
    {16, 12, 60, 12, Dock::None},      // Label1
    {48, 60, 30, 12, Dock::None},      // Label2
    {90, 6, 276, 20, Dock::None},      // cmbFindText
    {88, 32, 201, 17, Dock::None},     // CaseSenseCheck
    {88, 57, 214, 20, Dock::None},     // cmbDir
    {307, 56, 62, 20, Dock::None},     // BrowseBtn
    {88, 80, 214, 17, Dock::None},     // SubDirCheck
    {491, 0, 92, 113, Dock::Right},    // Panel2
    {9, 8, 75, 20, Dock::None},        // OKBtn
    {9, 32, 75, 20, Dock::None},       // CancelBtn
    {9, 56, 75, 20, Dock::None},       // btnNew
    {0, 113, 583, 225, Dock::Client},  // ListView1
    {0, 338, 583, 15, Dock::Bottom},   // StatusBar1
};

std::vector<ui::TControl*> DesignedControls(TForm1& form) {
  return {form.Panel1,    form.Label1,    form.Label2,      form.cmbFindText, form.CaseSenseCheck,
          form.cmbDir,    form.BrowseBtn, form.SubDirCheck, form.Panel2,      form.OKBtn,
          form.CancelBtn, form.btnNew,    form.ListView1,   form.StatusBar1};
}

std::vector<RECT> BoundsOf(TForm1& form) {
  std::vector<RECT> bounds;
  for (ui::TControl* control : DesignedControls(form)) bounds.push_back(control->BoundsRect());
  return bounds;
}
const int kColumnWidths[] = {220, 50, 200};

// Where a control stands at `dpi` in its parent's client area of `client`:
// each number scaled on its own, as the program scales them.
RECT ExpectedBounds(const Design& d, int dpi, SIZE client) {
  const int top = ScaledTo(113, dpi), bottom = client.cy - ScaledTo(15, dpi);
  switch (d.dock) {
    case Dock::Top:
      return {0, 0, client.cx, ScaledTo(d.height, dpi)};
    case Dock::Right:
      return {client.cx - ScaledTo(d.width, dpi), 0, client.cx, top};
    case Dock::Client:
      return {0, top, client.cx, bottom};
    case Dock::Bottom:
      return {0, bottom, client.cx, client.cy};
    case Dock::None:
      break;
  }
  const int left = ScaledTo(d.left, dpi), y = ScaledTo(d.top, dpi);
  return {left, y, left + ScaledTo(d.width, dpi), y + ScaledTo(d.height, dpi)};
}

SIZE ClientSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

LONG FontHeight(HWND window) {
  LOGFONTA font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  if (handle == nullptr || GetObjectA(handle, sizeof font, &font) == 0) return 0;
  return font.lfHeight;
}

int IconSize(HWND window, WPARAM which) {
  const auto icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, which, 0));
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// Every control's rectangle, each font's height and each column's width
// against the design scaled to `dpi`, in a window whose client area is the
// design's scaled.
void ExpectLayoutAt(TForm1& form, int dpi) {
  const SIZE client = ClientSize(form.Handle());
  EXPECT_EQ(client.cx, ScaledTo(583, dpi)) << dpi;
  EXPECT_EQ(client.cy, ScaledTo(353, dpi)) << dpi;
  const LONG fontHeight = ScaledTo(-12, dpi);
  const std::vector<ui::TControl*> controls = DesignedControls(form);
  for (size_t i = 0; i < controls.size(); ++i) {
    const Design& d = kDesign[i];
    ui::TControl& control = *controls[i];
    const RECT expected = ExpectedBounds(d, dpi, ClientSize(GetParent(control.Handle())));
    const RECT bounds = control.BoundsRect();
    EXPECT_EQ(bounds.left, expected.left) << control.Name() << " at " << dpi;
    EXPECT_EQ(bounds.top, expected.top) << control.Name() << " at " << dpi;
    EXPECT_EQ(bounds.right, expected.right) << control.Name() << " at " << dpi;
    EXPECT_EQ(bounds.bottom, expected.bottom) << control.Name() << " at " << dpi;
    // Panels draw no text and keep no font.
    if (d.dock != Dock::Top && d.dock != Dock::Right) {
      EXPECT_EQ(FontHeight(control.Handle()), fontHeight) << control.Name() << " at " << dpi;
    }
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SendMessageA(form.ListView1->Handle(), LVM_GETCOLUMNWIDTH, i, 0),
              ScaledTo(kColumnWidths[i], dpi))
        << "column " << i << " at " << dpi;
  }
}

// The rectangle the system suggests for the window at `dpi`: the design's
// client area scaled, with the frame around it, a little off where it stood.
RECT SuggestedRect(HWND window, int dpi) {
  RECT now;
  GetWindowRect(window, &now);
  RECT outer{0, 0, ScaledTo(583, dpi), ScaledTo(353, dpi)};
  AdjustWindowRectEx(&outer, GetWindowLongA(window, GWL_STYLE), FALSE,
                     GetWindowLongA(window, GWL_EXSTYLE));
  OffsetRect(&outer, now.left + 10 - outer.left, now.top + 20 - outer.top);
  return outer;
}

void ChangeDpi(HWND window, int dpi, const RECT& suggested) {
  SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  Pump();
}

class WindowAtDensity : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // In a child run, the system really is at the density it was started for.
    if (const char* wanted = std::getenv(kDensityVariable)) {
      ASSERT_EQ(SystemDpi(), std::atoi(wanted)) << "LogPixels was not taken";
    }
  }
};

// The manifest asks for per-monitor v2; Wine 8 has no context of its own for
// v2 and reports per-monitor awareness.
TEST_F(WindowAtDensity, IsAwareOfEachScreensDensity) {
  const DPI_AWARENESS_CONTEXT context = GetThreadDpiAwarenessContext();
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(context), DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST_F(WindowAtDensity, StartsWithTheDesignScaledToTheSystemDensity) {
  OpenWindow();
  ExpectLayoutAt(*form_, SystemDpi());
  // The window shows its class's icon until the density changes.
  EXPECT_EQ(SendMessageA(form_->Handle(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(SendMessageA(form_->Handle(), WM_GETICON, ICON_SMALL, 0), 0);
}

// From the system's density to the other of 96 and 144 pixels per inch and
// back: the window takes each suggested rectangle, and everything in it is
// where it would have been at the start at that density.
TEST_F(WindowAtDensity, FollowsAChangeOfDensityThereAndBack) {
  OpenWindow();
  const HWND window = form_->Handle();
  const int start = SystemDpi(), other = start == 96 ? 144 : 96;
  const std::vector<RECT> startBounds = BoundsOf(*form_);

  for (const int dpi : {other, start}) {
    const RECT suggested = SuggestedRect(window, dpi);
    ChangeDpi(window, dpi, suggested);
    RECT taken;
    GetWindowRect(window, &taken);
    EXPECT_TRUE(EqualRect(&taken, &suggested)) << "the suggested rectangle at " << dpi;
    ExpectLayoutAt(*form_, dpi);
    EXPECT_EQ(IconSize(window, ICON_BIG), ScaledTo(32, dpi));
    EXPECT_EQ(IconSize(window, ICON_SMALL), ScaledTo(16, dpi));
  }
  const std::vector<RECT> endBounds = BoundsOf(*form_);
  const std::vector<ui::TControl*> controls = DesignedControls(*form_);
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_TRUE(EqualRect(&endBounds[i], &startBounds[i]))
        << controls[i]->Name() << " back at the start";
  }
}

// A column the user dragged keeps its size on the screen; the others take the
// designed width at the new density.
TEST_F(WindowAtDensity, ADraggedColumnKeepsItsSizeOnTheScreen) {
  OpenWindow();
  const HWND window = form_->Handle(), list = form_->ListView1->Handle();
  const int start = SystemDpi(), other = start == 96 ? 144 : 96;
  const int dragged = ScaledTo(100, start);
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(dragged, 0));
  ChangeDpi(window, other, SuggestedRect(window, other));
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), ScaledTo(220, other));
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 2, 0), MulDiv(dragged, other, start));
}

// The tip draws with the list's font at every density: the form deletes the
// font of the density it left, so a tip that kept it would draw with a
// deleted font, at the old size. Wine's tooltip draws with a copy of the font
// it is given (its WM_GETFONT answers the copy), Windows' with the font
// itself: the tip's font is a live one that describes the list's.
TEST_F(WindowAtDensity, TheTipTakesTheListsFontAtEveryChange) {
  OpenWindow();
  const HWND window = form_->Handle(), list = form_->ListView1->Handle();
  const HWND tip = test::TipOf(list);
  ASSERT_NE(tip, nullptr);
  const auto described = [](HWND of, LOGFONTA& font) {
    const auto handle = reinterpret_cast<HFONT>(SendMessageA(of, WM_GETFONT, 0, 0));
    return handle != nullptr && GetObjectA(handle, sizeof font, &font) == sizeof font;
  };
  const int start = SystemDpi(), other = start == 96 ? 144 : 96;
  for (const int dpi : {other, start, other}) {
    ChangeDpi(window, dpi, SuggestedRect(window, dpi));
    LOGFONTA tipFont{}, listFont{};
    ASSERT_TRUE(described(list, listFont)) << dpi;
    ASSERT_TRUE(described(tip, tipFont)) << "no live font at " << dpi;
    EXPECT_EQ(tipFont.lfHeight, ScaledTo(-12, dpi)) << dpi;
    EXPECT_EQ(tipFont.lfHeight, listFont.lfHeight) << dpi;
    EXPECT_STREQ(tipFont.lfFaceName, listFont.lfFaceName) << dpi;
    EXPECT_EQ(tipFont.lfCharSet, listFont.lfCharSet) << dpi;
  }
}

// A value of the current user's Control Panel\Desktop set for as long as this
// object lives, then put back as it was (or removed when there was none).
class DesktopValue {
 public:
  DesktopValue(const char* name, DWORD value) : name_(name) {
    RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof old_;
    had_ = RegQueryValueExA(key_, name_, nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
           ERROR_SUCCESS;
    set_ = RegSetValueExA(key_, name_, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
  }
  ~DesktopValue() {
    if (had_) {
      RegSetValueExA(key_, name_, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
    } else {
      RegDeleteValueA(key_, name_);
    }
    RegCloseKey(key_);
  }
  bool Set() const { return set_; }

 private:
  const char* name_;
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false, set_ = false;
};

// Runs this program's tests of `filter` in a process of their own, started
// while the system's density is `dpi`; its exit code.
DWORD RunAtDensity(int dpi, const std::string& filter) {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string commandLine = std::string("\"") + program + "\" --gtest_filter=" + filter;
  const DesktopValue logPixels("LogPixels", static_cast<DWORD>(dpi));
  if (!logPixels.Set()) return 1000;
  SetEnvironmentVariableA(kDensityVariable, std::to_string(dpi).c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                      nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(kDensityVariable, nullptr);
  if (!started) return 1001;
  DWORD code = 1002;
  if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1003);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The tests above once more, in a process started at 144 pixels per inch
// (its output goes into this one's).
TEST(WindowAtDensity144, StartsScaledAndFollowsAChangeThereAndBack) {
  if (std::getenv(kDensityVariable) != nullptr) GTEST_SKIP() << "already a child run";
  EXPECT_EQ(RunAtDensity(144, "WindowAtDensity.*"), 0u);
}

}  // namespace
}  // namespace korvane
