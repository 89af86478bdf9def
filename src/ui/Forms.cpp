#include "Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "Exceptions.h"
#include "Screen.h"
#include "UiTexts.h"

namespace korvane::ui {
namespace {

const char kFormClass[] = "KorvaneForm";
const char kPanelClass[] = "KorvanePanel";
constexpr int kFirstControlId = 100;
constexpr int kComboVisibleEntries = 8;

void RegisterClasses(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXA form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = DefWindowProcA;  // replaced per window at creation
  form.hInstance = instance;
  form.hCursor = LoadCursor(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  form.lpszClassName = kFormClass;
  RegisterClassExA(&form);
  WNDCLASSEXA panel = form;
  panel.hIcon = nullptr;
  panel.lpszClassName = kPanelClass;
  RegisterClassExA(&panel);
  registered = true;
}

// Panels pass what their children report on to the form.
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return SendMessageA(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// What the set-up of a control may need of the form being built.
struct Building {
  const FormDefinition& form;
  int dpi;
  int Scale(int pixels) const { return MulDiv(pixels, dpi, 96); }
};

// The closed box is as high as its selection field and the frame around it;
// the field's height follows the font unless set. Set it so that the box has
// the designed height whatever the font's metrics and the system's frame.
// The drop-down list shows `visibleEntries` at most: common controls 6 take
// the count, older combo boxes the height of the dropped box.
void FitComboBox(HWND box, int height, int visibleEntries) {
  const int entryHeight = static_cast<int>(SendMessageA(box, CB_GETITEMHEIGHT, 0, 0));
  RECT bounds;
  GetWindowRect(box, &bounds);
  SetWindowPos(box, nullptr, 0, 0, bounds.right - bounds.left,
               height + visibleEntries * entryHeight + 2 * GetSystemMetrics(SM_CYEDGE),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(box, CB_SETMINVISIBLE, visibleEntries, 0);
  // Some systems read back another value than they were given; steer by
  // the value asked for and the height it gave.
  LRESULT requested = SendMessageA(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  for (int attempt = 0; attempt < 4 && requested != CB_ERR; ++attempt) {
    GetWindowRect(box, &bounds);
    const int missing = height - (bounds.bottom - bounds.top);
    if (missing == 0 || requested + missing < 1) break;
    requested += missing;
    SendMessageA(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), requested);
  }
}

void SetUpNothing(TControl&, const ControlDefinition&, const Building&) {}

void SetUpPanel(TControl& panel, const ControlDefinition&, const Building&) {
  SetWindowLongPtrA(panel.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PanelProc));
}

void SetUpComboBox(TControl& box, const ControlDefinition& control, const Building& building) {
  SendMessageA(box.Handle(), CB_LIMITTEXT, 0, 0);  // no limit
  FitComboBox(box.Handle(), building.Scale(control.height), kComboVisibleEntries);
}

void SetUpCheckBox(TControl& check, const ControlDefinition& control, const Building&) {
  static_cast<TCheckBox&>(check).SetChecked((control.flags & kChecked) != 0);
}

void SetUpButton(TControl& button, const ControlDefinition& control, const Building&) {
  static_cast<TButton&>(button).Default = (control.flags & kDefaultButton) != 0;
  static_cast<TButton&>(button).Cancel = (control.flags & kCancelButton) != 0;
}

void SetUpListView(TControl& control, const ControlDefinition&, const Building& building) {
  auto& list = static_cast<TListView&>(control);
  for (const ColumnDefinition& column : building.form.listColumns) {
    list.AddColumn(column.caption, building.Scale(column.width));
  }
  list.StartRowSync();
}

void SetUpStatusBar(TControl& bar, const ControlDefinition&, const Building&) {
  SendMessageA(bar.Handle(), SB_SIMPLE, TRUE, 0);
}

template <typename T>
std::unique_ptr<TControl> Make() {
  return std::make_unique<T>();
}

// Every kind of control: its window class, its styles besides WS_CHILD,
// WS_VISIBLE and WS_CLIPSIBLINGS (and WS_TABSTOP when it is in the tab order),
// its wrapper, and what is set once the window exists.
struct KindOfControl {
  ControlKind kind;
  const char* className;
  DWORD style;
  DWORD exStyle;
  std::unique_ptr<TControl> (*make)();
  void (*setUp)(TControl&, const ControlDefinition&, const Building&);
};

const KindOfControl kKinds[] = {
    {ControlKind::Panel, kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, Make<TPanel>,
     SetUpPanel},
    {ControlKind::Label, "STATIC", SS_LEFT | SS_NOPREFIX, 0, Make<TLabel>, SetUpNothing},
    {ControlKind::ComboBox, "COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0,
     Make<TComboBox>, SetUpComboBox},
    {ControlKind::CheckBox, "BUTTON", BS_AUTOCHECKBOX, 0, Make<TCheckBox>, SetUpCheckBox},
    // BS_NOTIFY: the form hears of focus changes, to move the default frame.
    {ControlKind::Button, "BUTTON", BS_PUSHBUTTON | BS_NOTIFY, 0, Make<TButton>, SetUpButton},
    {ControlKind::ListView, WC_LISTVIEWA,
     LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_NOSORTHEADER, WS_EX_CLIENTEDGE,
     Make<TListView>, SetUpListView},
    {ControlKind::StatusBar, STATUSCLASSNAMEA,
     SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0, Make<TStatusBar>,
     SetUpStatusBar},
};

const KindOfControl& KindOf(ControlKind kind) {
  for (const KindOfControl& entry : kKinds) {
    if (entry.kind == kind) return entry;
  }
  throw Exception(kUnknownControlKind);
}

}  // namespace

TForm::TForm(const FormDefinition& definition) : definition_(definition) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterClasses(instance);
  const HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_CONTROLPARENT;
  RECT outer{0, 0, Scale(definition.clientWidth), Scale(definition.clientHeight)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  handle_ = CreateWindowExA(exStyle, kFormClass, definition.caption, style, CW_USEDEFAULT,
                            CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                            nullptr, nullptr, instance, nullptr);
  if (handle_ == nullptr) throw Exception(kCannotCreateWindow);
  SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm::WindowProc));

  try {
    font_ = CreateFontA(Scale(definition.font.height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        static_cast<BYTE>(definition.font.charset), OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        definition.font.face);
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    CreateControls();
    ArrangeTabOrder();
    AlignControls(handle_);
    MarkDefault(nullptr);
    Application.AddMessageFilter(this);
  } catch (...) {
    // No destructor runs for a half-built form: release the window and the
    // font here, so that no message reaches a form that is gone.
    Destroy();
    throw;
  }
}

TForm::~TForm() {
  Destroy();
}

void TForm::Destroy() {
  Application.RemoveMessageFilter(this);
  if (handle_ != nullptr && IsWindow(handle_)) {
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  handle_ = nullptr;
  if (font_ != nullptr) DeleteObject(std::exchange(font_, nullptr));
}

void TForm::CreateControls() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  const Building building{definition_, dpi_};
  for (const ControlDefinition& control : definition_.controls) {
    const KindOfControl& kind = KindOf(control.kind);
    const HWND parent = control.parent ? ControlNamed(control.parent).Handle() : handle_;
    const int id = kFirstControlId + static_cast<int>(children_.size());
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS |
                        (control.tabOrder >= 0 ? WS_TABSTOP : 0) | kind.style;
    const HWND window = CreateWindowExA(
        kind.exStyle, kind.className, control.caption ? control.caption : "", style,
        Scale(control.left), Scale(control.top), Scale(control.width), Scale(control.height),
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (window == nullptr) throw Exception(std::string(kCannotCreateControl) + control.name);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    std::unique_ptr<TControl> wrapper = kind.make();
    wrapper->handle_ = window;
    wrapper->name_ = control.name;
    if (control.flags & kDisabled) EnableWindow(window, FALSE);
    if ((control.flags & kDefaultButton) && defaultId_ == 0) defaultId_ = id;
    kind.setUp(*wrapper, control, building);
    children_.push_back({std::move(wrapper), &control});
  }
}

TControl& TForm::ControlNamed(const char* name) const {
  for (const Child& child : children_) {
    if (std::strcmp(child.definition->name, name) == 0) return *child.control;
  }
  throw Exception(std::string(kNoSuchControl) + name);
}

TControl* TForm::ControlWithId(int id) const {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(index)].control.get();
}

TControl* TForm::ControlOf(HWND window) const {
  if (window == nullptr || !IsChild(handle_, window)) return nullptr;
  TControl* control = ControlWithId(GetDlgCtrlID(window));
  return control && control->Handle() == window ? control : nullptr;
}

template <typename T>
std::vector<T*> TForm::ControlsOf() const {
  std::vector<T*> found;
  for (const Child& child : children_) {
    if (auto* control = dynamic_cast<T*>(child.control.get())) found.push_back(control);
  }
  return found;
}

// Tab and Shift+Tab follow the windows' z-order: put each parent's focusable
// children first, in their tab order.
void TForm::ArrangeTabOrder() {
  std::vector<const Child*> ordered;
  for (const Child& child : children_) {
    if (child.definition->tabOrder >= 0) ordered.push_back(&child);
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const Child* a, const Child* b) {
    return a->definition->tabOrder < b->definition->tabOrder;
  });
  std::map<HWND, HWND> lastOfParent;
  for (const Child* child : ordered) {
    const HWND window = child->control->Handle();
    const HWND parent = GetParent(window);
    const auto previous = lastOfParent.find(parent);
    SetWindowPos(window, previous == lastOfParent.end() ? HWND_TOP : previous->second, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    lastOfParent[parent] = window;
  }
}

// Docked children, in creation order: top and bottom take their height from
// the free area, right its width, and the client one all that is left.
void TForm::AlignControls(HWND parent) {
  RECT free;
  GetClientRect(parent, &free);
  HWND client = nullptr;
  for (const Child& child : children_) {
    const HWND window = child.control->Handle();
    if (GetParent(window) != parent) continue;
    const ControlDefinition& d = *child.definition;
    const int width = Scale(d.width), height = Scale(d.height);
    switch (d.align) {
      case Align::Top:
        MoveWindow(window, free.left, free.top, free.right - free.left, height, TRUE);
        free.top += height;
        break;
      case Align::Bottom:
        MoveWindow(window, free.left, free.bottom - height, free.right - free.left, height, TRUE);
        free.bottom -= height;
        break;
      case Align::Right:
        MoveWindow(window, free.right - width, free.top, width, free.bottom - free.top, TRUE);
        free.right -= width;
        break;
      case Align::Client:
        client = window;
        break;
      case Align::None:
        break;
    }
    if (d.kind == ControlKind::Panel) AlignControls(window);
  }
  if (client != nullptr) {
    MoveWindow(client, free.left, free.top, std::max<LONG>(0, free.right - free.left),
               std::max<LONG>(0, free.bottom - free.top), TRUE);
  }
}

void TForm::Show(int showCommand) {
  const bool minimised = showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_SHOWMINIMIZED ||
                         showCommand == SW_MINIMIZE;
  if (minimised) {
    firstShowPending_ = true;
  } else {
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
  firstShowPending_ = false;
  try {
    if (OnShow) OnShow(this);
  } catch (const std::exception& error) {
    Application.HandleException(error);  // the window still becomes visible
  }
  RECT window;
  GetWindowRect(handle_, &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::UpdateDefaultFrame() {
  MarkDefault(dynamic_cast<TButton*>(ControlOf(GetFocus())));
}

bool TForm::AnyDroppedDown() const {
  const std::vector<TComboBox*> boxes = ControlsOf<TComboBox>();
  return std::any_of(boxes.begin(), boxes.end(), [](TComboBox* box) { return box->DroppedDown(); });
}

// As in a dialog: the focused push button is the one Enter presses and wears
// the default frame; without a focused push button, the default button does.
// The dialog keyboard handling presses the focused button only while it has
// the default style, so the style is the state that counts.
void TForm::MarkDefault(TButton* focused) {
  for (TButton* button : ControlsOf<TButton>()) {
    const bool framed = focused ? button == focused : GetDlgCtrlID(button->Handle()) == defaultId_;
    const LONG type = GetWindowLongA(button->Handle(), GWL_STYLE) & BS_TYPEMASK;
    const LONG wanted = framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (type != wanted) SendMessageA(button->Handle(), BM_SETSTYLE, wanted | BS_NOTIFY, TRUE);
  }
}

void TForm::PressCancel() {
  for (TButton* button : ControlsOf<TButton>()) {
    if (button->Cancel && IsWindowVisible(button->Handle()) && button->Enabled()) {
      button->Click();
      return;
    }
  }
}

// Tab, arrows, mnemonics, Enter and Esc as in a dialog. Enter and Esc are left
// to the control when a modifier is held or a drop-down list is open, so that
// they only close the list then.
bool TForm::PreTranslateMessage(MSG& message) {
  if (handle_ == nullptr || (message.hwnd != handle_ && !IsChild(handle_, message.hwnd))) {
    return false;
  }
  const bool keyMessage =
      message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR;
  if (keyMessage && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE)) {
    const bool modifier =
        (GetKeyState(VK_SHIFT) | GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU)) < 0;
    if (modifier || AnyDroppedDown()) return false;
  }
  const HWND window = handle_;
  if (!IsDialogMessageA(window, &message)) return false;
  // Moving the focus with Tab hands the default style back to the button
  // named by DM_GETDEFID, also when the focus lands on another push button;
  // give it to the focused one again, so that Enter presses that one.
  if (IsWindow(window)) UpdateDefaultFrame();
  return true;
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case DM_GETDEFID:
      return OnGetDefId();
    case DM_SETDEFID:
      OnSetDefId(static_cast<int>(wParam));
      return TRUE;
    case WM_ENABLE:
      OnEnable(wParam != FALSE);
      break;
    case WM_SIZE:
      OnSize(wParam);
      break;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), HIWORD(wParam) != 0);
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      break;
  }
  return DefWindowProcA(handle_, message, wParam, lParam);
}

bool TForm::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) {
  return false;
}

// From a child's notification, or from the dialog keyboard handling: Esc as
// IDCANCEL, Enter on the default button, which may name the button by id only.
void TForm::OnCommand(WORD id, WORD code, HWND from) {
  if (id == IDCANCEL) {
    PressCancel();
    return;
  }
  TControl* control = from ? ControlOf(from) : nullptr;
  if (control == nullptr) control = ControlWithId(id);
  if (control == nullptr) return;
  if (auto* button = dynamic_cast<TButton*>(control);
      button && (code == BN_SETFOCUS || code == BN_KILLFOCUS)) {
    MarkDefault(code == BN_SETFOCUS ? button : nullptr);
  }
  control->Command(code);
}

LRESULT TForm::OnNotify(const NMHDR& header) {
  TControl* control = ControlOf(header.hwndFrom);
  return control ? control->Notify(header) : 0;
}

LRESULT TForm::OnGetDefId() const {
  return defaultId_ != 0 ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0;
}

void TForm::OnSetDefId(int id) {
  defaultId_ = id;
  UpdateDefaultFrame();
}

void TForm::OnEnable(bool enabled) {
  if (!enabled) return;
  for (const Child& child : children_) child.control->FormEnabled();
}

void TForm::OnSize(WPARAM kind) {
  if (kind == SIZE_MINIMIZED) return;
  AlignControls(handle_);
  if (firstShowPending_) RunFirstShow();
}

bool TForm::OnSetCursor() {
  return Screen.ApplyCursor();
}

void TForm::OnActivate(WORD state, bool minimised) {
  if (state == WA_INACTIVE) {
    const HWND focus = GetFocus();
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
  DestroyWindow(handle_);
}

void TForm::OnDestroy() {
  if (Application.MainWindow() == handle_) PostQuitMessage(0);
}

}  // namespace korvane::ui
