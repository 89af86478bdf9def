// A top-level window built from a FormDefinition. It owns its controls, routes
// their notifications to them, docks them on resize, and keeps dialog-style
// keyboard handling working (it filters the application's messages through
// IsDialogMessage). An error escaping any message handler is caught here,
// around that one message, and handed to the application.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "Application.h"
#include "ComCtrls.h"
#include "FormDefinition.h"
#include "StdCtrls.h"

namespace korvane::ui {

// A window message as a handler receives it.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
};

class TForm : public TControl, private TMessageFilter {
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

  // Gives the default frame to the focused push button, or to the default
  // button when no push button has the focus, as a dialog does.
  void UpdateDefaultFrame();
  // True while one of the form's combo boxes shows its drop-down list.
  bool AnyDroppedDown() const;

  // Runs OnCreate; an error in it is shown, and the start-up goes on.
  void RunOnCreate();

  // Pixels at 96 pixels per inch to pixels on this screen.
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

 protected:
  template <typename T>
  T* Find(const char* name) const {
    return dynamic_cast<T*>(&ControlNamed(name));
  }
  // Messages not handled here go to the subclass first.
  virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  // One built control: its wrapper and the definition it was built from. The
  // controls are kept in creation order; a control's id is its place there.
  struct Child {
    std::unique_ptr<TControl> control;
    const ControlDefinition* definition;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  bool PreTranslateMessage(MSG& message) override;

  // Message handlers.
  void OnCommand(WORD id, WORD code, HWND from);
  LRESULT OnNotify(const NMHDR& header);
  LRESULT OnGetDefId() const;
  void OnSetDefId(int id);
  void OnEnable(bool enabled);
  void OnSize(WPARAM kind);
  bool OnSetCursor();
  void OnActivate(WORD state, bool minimised);
  void OnClose();
  void OnDestroy();

  void CreateControls();
  void ArrangeTabOrder();
  void AlignControls(HWND parent);
  void RunFirstShow();
  void PressCancel();
  void MarkDefault(TButton* framed);
  void Destroy();
  TControl& ControlNamed(const char* name) const;
  TControl* ControlOf(HWND window) const;
  TControl* ControlWithId(int id) const;
  template <typename T>
  std::vector<T*> ControlsOf() const;

  const FormDefinition& definition_;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  std::vector<Child> children_;
  HWND lastFocus_ = nullptr;
  int defaultId_ = 0;  // the default button's id, as DM_SETDEFID sets it
  bool firstShowPending_ = false;
};

}  // namespace korvane::ui
