#include "Forms.h"

#include <cstring>
#include <string>
#include <utility>

#include "Application.h"
#include "Exceptions.h"
#include "FormLayout.h"
#include "Messages.h"
#include "Screen.h"
#include "UiTexts.h"

namespace korvane::ui {
namespace {

// Above IDCANCEL, which is 2, so no control's id can be taken for the Esc command, and 0 stays
// free to mean no default button.
constexpr int kFirstControlId = 100;

int ScreenDpi() {
  const OwnedWindowDC screen = DCOfWindow(nullptr);
  return GetDeviceCaps(screen.Get().dc, LOGPIXELSY);
}

OwnedFont MakeFont(const FontDefinition& font, int dpi) {
  // CreateFontA reads a negative height as the character height and a positive one as the cell
  // height, so the sign in the definition matters.
  return OwnedFont(CreateFontA(Scaled(font.height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                               static_cast<BYTE>(font.charset), OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               font.face));
}

// A form's window is first detached from its form, so that no message of its
// destruction reaches a form that is going. A window already destroyed (closed
// by the user) is left alone.
void DetachAndDestroy(HWND window) {
  if (!IsWindow(window)) return;
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}
// Owns a form's window while the form is being built: a form whose
// constructor throws is never destroyed.
using WindowOfUnfinishedForm = UniqueHandle<HWND, DetachAndDestroy>;

WindowOfUnfinishedForm MakeWindow(const FormDefinition& form, int dpi, WNDPROC procedure,
                                  void* attached) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_CONTROLPARENT;
  RECT outer{0, 0, Scaled(form.clientWidth, dpi), Scaled(form.clientHeight, dpi)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  WindowOfUnfinishedForm window(
      CreateWindowExA(exStyle, ControlFactory::FormClass(instance, procedure), form.caption, style,
                      CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                      outer.bottom - outer.top, nullptr, nullptr, instance, attached));
  if (!window) throw Exception(kCannotCreateWindow);
  return window;
}

// The application's icon (resource 1) at a size.
OwnedIcon LoadAppIcon(int size) {
  return OwnedIcon(static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1),
                                                 IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace

// Each owner frees what it holds when a later step throws, so that no message
// reaches a form that was never finished.
TForm::TForm(const FormDefinition& definition)
    : definition_(definition), dpi_(ScreenDpi()), font_(MakeFont(definition.font, dpi_)) {
  WindowOfUnfinishedForm window = MakeWindow(definition, dpi_, &TForm::WindowProc, this);
  SetFont(handle_, font_.Get());
  const int defaultId = CreateControls();
  ArrangeTabOrder(children_);
  AlignControls(handle_, children_, dpi_);
  keyboard_.Attach(handle_, ControlsOf<TButton>(), ControlsOf<TComboBox>(), defaultId);
  keyboard_.MarkDefault(nullptr);
  window.Release();  // the form's from now on
}

TForm::~TForm() {
  DetachAndDestroy(handle_);
}

int TForm::CreateControls() {
  int defaultId = 0;
  for (const ControlDefinition& control : definition_.controls) {
    // The parent is looked up among the controls built so far, so a panel must stand before its
    // children in the definition; otherwise ControlNamed throws and the form is not built.
    const HWND parent = control.parent ? ControlNamed(control.parent).Handle() : handle_;
    const int id = kFirstControlId + static_cast<int>(children_.size());
    // The first control flagged as default wins; later flags are ignored.
    if ((control.flags & kDefaultButton) && defaultId == 0) defaultId = id;
    children_.push_back(ControlFactory::Build(control, definition_, parent, id, font_.Get(), dpi_));
  }
  return defaultId;
}

// Names are compared exactly, case included. A missing name throws, so Find returns null just when
// the control is of another type.
TControl& TForm::ControlNamed(const char* name) const {
  for (const BuiltControl& child : children_) {
    if (std::strcmp(child.definition->name, name) == 0) return *child.control;
  }
  throw Exception(std::string(kNoSuchControl) + name);
}

TControl* TForm::ControlWithId(int id) const {
  // Undoes the numbering of CreateControls: id 102 gives index 2, the third control, while id 1
  // gives -99 and so null.
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(index)].control.get();
}

TControl* TForm::ControlOf(HWND window) const {
  if (window == nullptr || !IsChild(handle_, window)) return nullptr;
  TControl* control = ControlWithId(GetDlgCtrlID(window));
  // A window inside a control, such as the edit field of a combo box, may carry an id that matches
  // another control's place, so the handle must match too.
  return control && control->Handle() == window ? control : nullptr;
}

// Takes types derived from T as well, in creation order. The controls stay owned by children_.
template <typename T>
std::vector<T*> TForm::ControlsOf() const {
  std::vector<T*> found;
  for (const BuiltControl& child : children_) {
    if (auto* control = dynamic_cast<T*>(child.control.get())) found.push_back(control);
  }
  return found;
}

void TForm::Show(int showCommand) {
  const bool minimised = showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_SHOWMINIMIZED ||
                         showCommand == SW_MINIMIZE;
  if (minimised) {
    // Set before ShowWindow, which sends WM_SIZE on its way. OnSize ignores the minimised size and
    // runs the first show at the next other one.
    firstShowPending_ = true;
  } else {
    // Done while the window is still hidden, so that the user does not see it jump to the centre.
    RunFirstShow();
  }
  ShowWindow(handle_, showCommand);
  UpdateWindow(handle_);
}

void TForm::RunOnCreate() {
  try {
    if (OnCreate) OnCreate(this);
  } catch (const std::exception& error) {
    Application.HandleException(error);
  }
}

void TForm::RunFirstShow() {
  // Cleared first: a WM_SIZE caused by OnShow must not start the first show again.
  firstShowPending_ = false;
  try {
    if (OnShow) OnShow(this);
  } catch (const std::exception& error) {
    Application.HandleException(error);  // the window still becomes visible
  }
  // Measured after OnShow, which may have changed the window's size.
  RECT window;
  GetWindowRect(handle_, &window);
  CentreOnScreen(handle_, SIZE{window.right - window.left, window.bottom - window.top},
                 SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* attached = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    attached->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(attached));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  try {
    return form->Dispatch(message, wParam, lParam);
  } catch (const std::exception& error) {
    Application.HandleException(error);
  } catch (...) {
    Application.HandleException(Exception(""));
  }
  return 0;
}

LRESULT TForm::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleMessage(message, wParam, lParam, result)) return result;
  if (AnswerControls(message, wParam, lParam, result) ||
      AnswerSystem(message, wParam, lParam, result)) {
    return result;
  }
  switch (message) {
    case WM_ENABLE:
      OnEnable(wParam != FALSE);
      break;
    case WM_SIZE:
      OnSize(wParam);
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
}

// What the controls and the dialog keyboard ask of the form.
bool TForm::AnswerControls(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return true;
    case WM_NOTIFY:
      result = OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return true;
    case DM_GETDEFID:
      result = keyboard_.DefaultId();
      return true;
    case DM_SETDEFID:
      keyboard_.SetDefaultId(static_cast<int>(wParam));
      result = TRUE;
      return true;
    default:
      return false;
  }
}

// What the system asks of the window.
bool TForm::AnswerSystem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return true;
    case WM_SETCURSOR:
      result = TRUE;
      return OnSetCursor();
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), HIWORD(wParam) != 0);
      return true;
    case WM_CLOSE:
      OnClose();
      return true;
    default:
      return false;
  }
}

bool TForm::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) {
  return false;
}

// From a child's notification, or from the dialog keyboard handling: Esc as
// IDCANCEL, Enter on the default button, which may name the button by id only.
void TForm::OnCommand(WORD id, WORD code, HWND from) {
  if (id == IDCANCEL) {
    keyboard_.PressCancel();
    return;
  }
  TControl* control = from ? ControlOf(from) : nullptr;
  if (control == nullptr) control = ControlWithId(id);
  if (control == nullptr) return;
  // The type is checked because codes overlap between kinds of control: a combo box's
  // CBN_EDITUPDATE and CBN_DROPDOWN have the same values, 6 and 7, as these two.
  if (auto* button = dynamic_cast<TButton*>(control);
      button && (code == BN_SETFOCUS || code == BN_KILLFOCUS)) {
    keyboard_.MarkDefault(code == BN_SETFOCUS ? button : nullptr);
  }
  control->Command(code);
}

LRESULT TForm::OnNotify(const NMHDR& header) {
  TControl* control = ControlOf(header.hwndFrom);
  return control ? control->Notify(header) : 0;
}

void TForm::OnEnable(bool enabled) {
  if (!enabled) return;
  for (const BuiltControl& child : children_) child.control->FormEnabled();
}

void TForm::OnSize(WPARAM kind) {
  // A minimised window has no client area to speak of, and docking to it would collapse the
  // controls.
  if (kind == SIZE_MINIMIZED) return;
  AlignControls(handle_, children_, dpi_);
  if (firstShowPending_) RunFirstShow();
}

// Sent when the window moves to a screen of another density (or that
// screen's density changes). Everything is laid out again as it was at the
// start, for the new density, within the rectangle the system suggests.
void TForm::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  const int previousDpi = std::exchange(dpi_, dpi);
  // Kept beside font_ until every control has been given the new one, as they still use the old
  // one here.
  OwnedFont font = MakeFont(definition_.font, dpi_);
  SetFont(handle_, font.Get());
  for (const BuiltControl& child : children_) {
    const ControlDefinition& d = *child.definition;
    const HWND window = child.control->Handle();
    SetFont(window, font.Get());
    // Scaled from the definition, not from the present position, so repeated moves between screens
    // add up no rounding errors: a width of 80 is 120 at 144 pixels per inch and 80 again at 96.
    // Nothing is repainted until the RedrawWindow at the end.
    MoveWindow(window, Scale(d.left), Scale(d.top), Scale(d.width), Scale(d.height), FALSE);
    child.control->Rescale(Building{definition_, d, dpi_}, previousDpi);
  }
  font_ = std::move(font);  // the old one only now, when nothing draws with it
  SetIcons(dpi_);
  SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  AlignControls(handle_, children_, dpi_);  // also when the size came out the same
  RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The icons of the caption and the task switcher at the sizes of 32 and 16
// pixels at 96 pixels per inch.
void TForm::SetIcons(int dpi) {
  // Both are loaded before either is set, so a failure leaves the present pair in place. At 144
  // pixels per inch the sizes are 48 and 24.
  OwnedIcon big = LoadAppIcon(Scaled(32, dpi)), small = LoadAppIcon(Scaled(16, dpi));
  if (!big || !small) return;
  Send(handle_, WM_SETICON, ICON_BIG, big.Get());
  Send(handle_, WM_SETICON, ICON_SMALL, small.Get());
  // The assignments destroy the previous icons, so they come after the window has received the new
  // ones.
  bigIcon_ = std::move(big);
  smallIcon_ = std::move(small);
}

bool TForm::OnSetCursor() {
  return Screen.ApplyCursor();
}

void TForm::OnActivate(WORD state, bool minimised) {
  if (state == WA_INACTIVE) {
    const HWND focus = GetFocus();
    // A focus outside this form leaves the remembered one as it was. The window kept here may be
    // destroyed or disabled before the form is active again, hence the checks below.
    if (focus && IsChild(handle_, focus)) lastFocus_ = focus;
  } else if (!minimised) {
    // Back to where the focus was, or to the first control of the tab order.
    const HWND target = lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)
                            ? lastFocus_
                            : GetNextDlgTabItem(handle_, nullptr, FALSE);
    if (target) ::SetFocus(target);
  }
}

void TForm::OnClose() {
  // WM_DESTROY is handled within this call. The TForm object lives on, and WindowDestroyer later
  // finds the window gone.
  DestroyWindow(handle_);
}

void TForm::OnDestroy() {
  // Closing the main window ends the message loop; closing another form leaves the application
  // running.
  if (Application.MainWindow() == handle_) PostQuitMessage(0);
}

}  // namespace korvane::ui
