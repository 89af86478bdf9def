#include "Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "Application.h"
#include "Exceptions.h"
#include "Screen.h"

namespace korvane::ui {
namespace {

const char kFormClass[] = "KorvaneForm";
const char kPanelClass[] = "KorvanePanel";
constexpr int kFirstControlId = 100;
constexpr UINT kSyncListMessage = WM_APP + 1;
constexpr UINT_PTR kSyncListTimer = 1;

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

struct WindowKind {
  const char* className;
  DWORD style;
  DWORD exStyle;
};

WindowKind KindOf(const ControlDefinition& control) {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  const DWORD tab = control.tabOrder >= 0 ? WS_TABSTOP : 0;
  switch (control.kind) {
    case ControlKind::Panel:
      return {kPanelClass, child | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::Label:
      return {"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::ComboBox:
      return {"COMBOBOX", child | tab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0};
    case ControlKind::CheckBox:
      return {"BUTTON", child | tab | BS_AUTOCHECKBOX, 0};
    case ControlKind::Button:
      // BS_NOTIFY: the form hears of focus changes, to move the default frame.
      return {"BUTTON",
              child | tab | BS_NOTIFY |
                  ((control.flags & kDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
              0};
    case ControlKind::ListView:
      return {WC_LISTVIEWA,
              child | tab | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_NOSORTHEADER,
              WS_EX_CLIENTEDGE};
    case ControlKind::StatusBar:
      return {STATUSCLASSNAMEA,
              child | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0};
  }
  return {};
}

std::unique_ptr<TControl> MakeWrapper(ControlKind kind) {
  switch (kind) {
    case ControlKind::Panel:
      return std::make_unique<TPanel>();
    case ControlKind::Label:
      return std::make_unique<TLabel>();
    case ControlKind::ComboBox:
      return std::make_unique<TComboBox>();
    case ControlKind::CheckBox:
      return std::make_unique<TCheckBox>();
    case ControlKind::Button:
      return std::make_unique<TButton>();
    case ControlKind::ListView:
      return std::make_unique<TListView>();
    case ControlKind::StatusBar:
      return std::make_unique<TStatusBar>();
  }
  return nullptr;
}

constexpr int kComboVisibleEntries = 8;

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
  if (handle_ == nullptr) throw Exception("cannot create the window");
  SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm::WindowProc));

  font_ = CreateFontA(Scale(definition.font.height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      static_cast<BYTE>(definition.font.charset), OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                      definition.font.face);
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  try {
    CreateControls();
    ArrangeTabOrder();
    AlignControls(handle_);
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
  if (handle_ != nullptr && IsWindow(handle_)) {
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  handle_ = nullptr;
  if (font_ != nullptr) DeleteObject(std::exchange(font_, nullptr));
}

TForm* TForm::FromHandle(HWND window) {
  if (window == nullptr) return nullptr;
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, kFormClass) != 0) return nullptr;
  return reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void TForm::CreateControls() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  int id = kFirstControlId;
  for (const ControlDefinition& control : definition_.controls) {
    const HWND parent = control.parent ? controls_.at(control.parent)->Handle() : handle_;
    const WindowKind kind = KindOf(control);
    const HWND window = CreateWindowExA(
        kind.exStyle, kind.className, control.caption ? control.caption : "", kind.style,
        Scale(control.left), Scale(control.top), Scale(control.width), Scale(control.height),
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
    if (window == nullptr) throw Exception(std::string("cannot create ") + control.name);
    if (control.kind == ControlKind::Panel) {
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm::PanelProc));
    }
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    std::unique_ptr<TControl> wrapper = MakeWrapper(control.kind);
    wrapper->handle_ = window;
    wrapper->name_ = control.name;
    if (auto* button = dynamic_cast<TButton*>(wrapper.get())) {
      button->Default = (control.flags & kDefaultButton) != 0;
      if (button->Default && defaultId_ == 0) defaultId_ = GetDlgCtrlID(window);
      button->Cancel = (control.flags & kCancelButton) != 0;
    }
    if (auto* check = dynamic_cast<TCheckBox*>(wrapper.get())) {
      check->SetChecked((control.flags & kChecked) != 0);
    }
    if (control.flags & kDisabled) EnableWindow(window, FALSE);
    if (control.kind == ControlKind::ListView) {
      for (size_t i = 0; i < definition_.listColumns.size(); ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = Scale(definition_.listColumns[i].width);
        column.pszText = const_cast<char*>(definition_.listColumns[i].caption);
        column.iSubItem = static_cast<int>(i);
        SendMessageA(window, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
      }
    }
    if (control.kind == ControlKind::StatusBar) SendMessageA(window, SB_SIMPLE, TRUE, 0);
    if (control.kind == ControlKind::ComboBox) {
      SendMessageA(window, CB_LIMITTEXT, 0, 0);  // no limit
      FitComboBox(window, Scale(control.height), kComboVisibleEntries);
    }

    byHandle_[window] = wrapper.get();
    byId_[GetDlgCtrlID(window)] = wrapper.get();
    definitionOf_[window] = &control;
    creationOrder_.push_back(wrapper.get());
    controls_[control.name] = std::move(wrapper);
  }
}

// Tab and Shift+Tab follow the windows' z-order: put each parent's focusable
// children first, in their tab order.
void TForm::ArrangeTabOrder() {
  std::vector<const ControlDefinition*> ordered;
  for (const ControlDefinition& control : definition_.controls) {
    if (control.tabOrder >= 0) ordered.push_back(&control);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  std::map<HWND, HWND> lastOfParent;
  for (const ControlDefinition* control : ordered) {
    const HWND window = controls_.at(control->name)->Handle();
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
  TControl* client = nullptr;
  for (TControl* control : creationOrder_) {
    const HWND window = control->Handle();
    if (GetParent(window) != parent) continue;
    const ControlDefinition& d = *definitionOf_.at(window);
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
        client = control;
        break;
      case Align::None:
        break;
    }
    if (d.kind == ControlKind::Panel) AlignControls(window);
  }
  if (client != nullptr) {
    MoveWindow(client->Handle(), free.left, free.top, std::max<LONG>(0, free.right - free.left),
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
    Application.ShowException(error);
  }
}

void TForm::RunFirstShow() {
  firstShowPending_ = false;
  try {
    if (OnShow) OnShow(this);
  } catch (const std::exception& error) {
    Application.ShowException(error);  // the window still becomes visible
  }
  RECT window;
  GetWindowRect(handle_, &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TButton* TForm::DefaultButton() const {
  const auto found = byId_.find(defaultId_);
  auto* button = found == byId_.end() ? nullptr : dynamic_cast<TButton*>(found->second);
  return button && button->Enabled() ? button : nullptr;
}

TButton* TForm::FocusedButton() const {
  return dynamic_cast<TButton*>(ControlOf(GetFocus()));
}

void TForm::UpdateDefaultFrame() {
  MarkDefault(FocusedButton());
}

bool TForm::AnyDroppedDown() const {
  return std::any_of(creationOrder_.begin(), creationOrder_.end(), [](TControl* control) {
    auto* box = dynamic_cast<TComboBox*>(control);
    return box && box->DroppedDown();
  });
}

void TForm::RequestListSync() {
  if (IsWindowEnabled(handle_)) {
    PostMessageA(handle_, kSyncListMessage, 0, 0);
  } else {
    SetTimer(handle_, kSyncListTimer, kListSyncInterval, nullptr);
  }
}

void TForm::SyncLists() {
  for (TControl* control : creationOrder_) {
    if (auto* list = dynamic_cast<TListView*>(control)) list->SyncCount();
  }
}

// As in a dialog: the focused push button is the one Enter presses and wears
// the default frame; without a focused push button, the default button does.
// The dialog keyboard handling presses the focused button only while it has
// the default style, so the style is the state that counts.
void TForm::MarkDefault(TButton* focused) {
  for (TControl* control : creationOrder_) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button == nullptr) continue;
    const bool framed = focused ? button == focused : GetDlgCtrlID(button->Handle()) == defaultId_;
    const LONG type = GetWindowLongA(button->Handle(), GWL_STYLE) & BS_TYPEMASK;
    const LONG wanted = framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (type != wanted) SendMessageA(button->Handle(), BM_SETSTYLE, wanted | BS_NOTIFY, TRUE);
  }
}

void TForm::PressCancel() {
  for (TControl* control : creationOrder_) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button && button->Cancel && IsWindowVisible(button->Handle()) && button->Enabled()) {
      button->Click();
      return;
    }
  }
}

TControl* TForm::ControlOf(HWND window) const {
  const auto found = byHandle_.find(window);
  return found == byHandle_.end() ? nullptr : found->second;
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  try {
    return form->Dispatch(message, wParam, lParam);
  } catch (const std::exception& error) {
    Application.ShowException(error);
  } catch (...) {
    Application.ShowException(Exception(""));
  }
  return 0;
}

// Panels pass what their children report on to the form.
LRESULT CALLBACK TForm::PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

LRESULT TForm::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleMessage(message, wParam, lParam, result)) return result;
  if (HandleOwnMessage(message, wParam, lParam, result)) return result;
  return DefWindowProcA(handle_, message, wParam, lParam);
}

bool TForm::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) {
  return false;
}

bool TForm::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      if (LOWORD(wParam) == IDCANCEL) {
        PressCancel();  // Esc, through the dialog keyboard handling
        return true;
      }
      // From a child's notification, or from the dialog keyboard handling
      // (Enter on the default button), which may name the button by id only.
      TControl* control = lParam ? ControlOf(reinterpret_cast<HWND>(lParam)) : nullptr;
      if (control == nullptr) {
        const auto found = byId_.find(LOWORD(wParam));
        if (found != byId_.end()) control = found->second;
      }
      if (control == nullptr) return true;
      const WORD code = HIWORD(wParam);
      if (auto* button = dynamic_cast<TButton*>(control);
          button && (code == BN_SETFOCUS || code == BN_KILLFOCUS)) {
        MarkDefault(code == BN_SETFOCUS ? button : nullptr);
      }
      control->Command(code);
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (TControl* control = ControlOf(header->hwndFrom)) result = control->Notify(*header);
      return true;
    }
    case DM_GETDEFID:
      result = defaultId_ != 0 ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0;
      return true;
    case DM_SETDEFID:
      defaultId_ = static_cast<int>(wParam);
      UpdateDefaultFrame();
      result = TRUE;
      return true;
    case kSyncListMessage:
      SyncLists();
      return true;
    case WM_TIMER:
      if (wParam != kSyncListTimer) return false;
      KillTimer(handle_, kSyncListTimer);
      SyncLists();
      return true;
    case WM_ENABLE:
      if (wParam) SyncLists();
      return false;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) {
        AlignControls(handle_);
        if (firstShowPending_) RunFirstShow();
      }
      return false;
    case WM_SETCURSOR:
      if (Screen.ApplyCursor()) {
        result = TRUE;
        return true;
      }
      return false;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(handle_, focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        // Back to where the focus was, or to the first control of the tab order.
        const HWND target = lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)
                                ? lastFocus_
                                : GetNextDlgTabItem(handle_, nullptr, FALSE);
        if (target) ::SetFocus(target);
      }
      return true;
    case WM_CLOSE:
      DestroyWindow(handle_);
      return true;
    case WM_DESTROY:
      if (Application.MainForm() == this) PostQuitMessage(0);
      return false;
    default:
      return false;
  }
}

}  // namespace korvane::ui
