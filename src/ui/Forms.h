// A top-level window built from a FormDefinition. It owns its window, its
// font and its controls, routes their notifications to them, docks them on
// resize, scales them when it moves to a screen of another density, and
// answers the keyboard as a dialog does. An error escaping any
// message handler is caught here, around that one message, and handed to the
// application.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "ComCtrls.h"
#include "ControlFactory.h"
#include "DialogKeyboard.h"
#include "FormDefinition.h"
#include "OwnedHandles.h"
#include "StdCtrls.h"

namespace korvane::ui {

// A window message as a handler receives it.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
};

class TForm : public TControl {
 public:
  explicit TForm(const FormDefinition& definition);
  ~TForm() override;

  TNotifyEvent OnCreate;  // run by the creator once the controls are built
  TNotifyEvent OnShow;    // run before the window first becomes visible

  // Shows the window for the first time (OnShow, centring on the screen, then
  // ShowWindow with `showCommand`). With a minimised show command OnShow waits
  // until the window is first restored.
  void Show(int showCommand = SW_SHOWNORMAL);
  void Close() { PostMessageA(handle_, WM_CLOSE, 0, 0); }

  // Runs OnCreate; an error in it is shown, and the start-up goes on.
  void RunOnCreate();

  // Pixels at 96 pixels per inch to pixels on this screen.
  int Scale(int pixels) const { return Scaled(pixels, dpi_); }

 protected:
  template <typename T>
  T* Find(const char* name) const {
    return dynamic_cast<T*>(&ControlNamed(name));
  }
  // Messages not handled here go to the subclass first.
  virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  // Attaches the form to its window at WM_NCCREATE (its create parameter),
  // so that the form answers every message of its window.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // The messages the form answers itself (the others also go on to the
  // default procedure): true, with the answer in `result` (0 unless set).
  bool AnswerControls(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool AnswerSystem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Message handlers.
  void OnCommand(WORD id, WORD code, HWND from);
  LRESULT OnNotify(const NMHDR& header);
  void OnEnable(bool enabled);
  void OnSize(WPARAM kind);
  void OnDpiChanged(int dpi, const RECT& suggested);
  bool OnSetCursor();
  void OnActivate(WORD state, bool minimised);
  void OnClose();
  void OnDestroy();

  // The controls in creation order, a control's id is its place there; the
  // id of the default button, or 0.
  int CreateControls();
  void RunFirstShow();
  TControl& ControlNamed(const char* name) const;
  TControl* ControlOf(HWND window) const;
  TControl* ControlWithId(int id) const;
  void SetIcons(int dpi);
  template <typename T>
  std::vector<T*> ControlsOf() const;

  const FormDefinition& definition_;
  int dpi_;  // the density the form is laid out for
  // The window (handle_, destroyed with its children first) goes before the
  // members; of them the keyboard filter first, then the wrappers, and last
  // the font and the icons they were drawn with. Until the density changes
  // the window shows its class's icon and sets none of its own.
  OwnedIcon bigIcon_, smallIcon_;
  OwnedFont font_;
  std::vector<BuiltControl> children_;
  DialogKeyboard keyboard_;
  HWND lastFocus_ = nullptr;
  bool firstShowPending_ = false;
};

}  // namespace korvane::ui
