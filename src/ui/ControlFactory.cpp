/*
 * Turns a control definition into a live child window and the wrapper that speaks to it. A table
 * pairs each kind with its window class, styles and maker; building looks the kind up, creates the
 * window, gives it the font and only then lets the wrapper set itself up. The form's class has to
 * be registered before a panel is built, because the panels' class is registered in that same
 * step.
 */
#include "ControlFactory.h"

#include <string>

#include "ComCtrls.h"
#include "Exceptions.h"
#include "Messages.h"
#include "StdCtrls.h"
#include "UiTexts.h"

namespace korvane::ui {
namespace {

const char kFormClass[] = "KorvaneForm";

// Every kind of control: its window and its wrapper.
struct KindOfControl {
  ControlKind kind;
  WindowKind window;
  std::unique_ptr<TControl> (*make)();
};

template <typename T>
constexpr KindOfControl Kind(ControlKind kind) {
  return {kind, T::kWindow, [] { return std::unique_ptr<TControl>(std::make_unique<T>()); }};
}

const KindOfControl kKinds[] = {
    Kind<TPanel>(ControlKind::Panel),         Kind<TLabel>(ControlKind::Label),
    Kind<TComboBox>(ControlKind::ComboBox),   Kind<TCheckBox>(ControlKind::CheckBox),
    Kind<TButton>(ControlKind::Button),       Kind<TListView>(ControlKind::ListView),
    Kind<TStatusBar>(ControlKind::StatusBar),
};

// Searches by kind, so the order of the table is free. A kind without a row throws here, before
// Build has created a window.
const KindOfControl& KindOf(ControlKind kind) {
  for (const KindOfControl& entry : kKinds) {
    if (entry.kind == kind) return entry;
  }
  throw Exception(kUnknownControlKind);
}

}  // namespace

const char* ControlFactory::FormClass(HINSTANCE instance, WNDPROC formProcedure) {
  static bool registered = false;
  // The first call's arguments stay in force: later calls return the name without looking at
  // `instance` or `formProcedure`.
  if (registered) return kFormClass;
  WNDCLASSEXA form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = formProcedure;
  form.hInstance = instance;
  form.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A class takes a system colour as its index plus one, since zero would mean no brush.
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  form.lpszClassName = kFormClass;
  RegisterClassExA(&form);
  WNDCLASSEXA panel = form;
  panel.lpfnWndProc = DefWindowProcA;
  panel.hIcon = nullptr;
  panel.lpszClassName = TPanel::kWindow.className;
  RegisterClassExA(&panel);
  registered = true;
  return kFormClass;
}

BuiltControl ControlFactory::Build(const ControlDefinition& control, const FormDefinition& form,
                                   HWND parent, int id, HFONT font, int dpi) {
  const KindOfControl& kind = KindOf(control.kind);
  // A `tabOrder` of 0 is a real position; only a negative one leaves out the tab stop.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS |
                      (control.tabOrder >= 0 ? WS_TABSTOP : 0) | kind.window.style;
  const HWND window = CreateWindowExA(
      kind.window.exStyle, kind.window.className, control.caption ? control.caption : "", style,
      Scaled(control.left, dpi), Scaled(control.top, dpi), Scaled(control.width, dpi),
      Scaled(control.height, dpi), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) throw Exception(std::string(kCannotCreateControl) + control.name);
  SetFont(window, font);

  std::unique_ptr<TControl> wrapper = kind.make();
  // The handle must be in place before SetUp, as the wrapper's methods act on it. The wrapper does
  // not own the window: if SetUp throws, the window stays until its parent is destroyed.
  wrapper->handle_ = window;
  wrapper->name_ = control.name;
  if (control.flags & kDisabled) EnableWindow(window, FALSE);
  wrapper->SetUp(Building{form, control, dpi});
  return {std::move(wrapper), &control};
}

}  // namespace korvane::ui
