// A top-level window built from a FormDefinition. It owns its controls, routes
// their notifications to them, docks them on resize, and keeps dialog-style
// keyboard handling working (the application's message loop runs
// IsDialogMessage for it). An error escaping any message handler is caught
// here, around that one message, and shown by the application.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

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

  // The control that Enter presses when no push button has the focus, if enabled.
  TButton* DefaultButton() const;
  // Gives the default frame to the focused push button, or to the default
  // button when no push button has the focus, as a dialog does.
  void UpdateDefaultFrame();
  // True while one of the form's combo boxes shows its drop-down list.
  bool AnyDroppedDown() const;

  // Brings the row counts of the list views up to date soon: at once when the
  // window takes input, and at most every kListSyncInterval while it is
  // disabled for a long operation that lets messages through (each update
  // repaints the list), and in any case when it is enabled again.
  void RequestListSync();
  static constexpr UINT kListSyncInterval = 100;  // milliseconds

  // Runs OnCreate; an error in it is shown, and the start-up goes on.
  void RunOnCreate();

  // Pixels at 96 pixels per inch to pixels on this screen.
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  static TForm* FromHandle(HWND window);

 protected:
  template <typename T>
  T* Find(const char* name) const {
    return dynamic_cast<T*>(controls_.at(name).get());
  }
  // Messages not handled here go to the subclass first.
  virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  void CreateControls();
  void Destroy();
  void ArrangeTabOrder();
  void AlignControls(HWND parent);
  void RunFirstShow();
  void PressCancel();
  void MarkDefault(TButton* framed);
  TButton* FocusedButton() const;
  void SyncLists();
  TControl* ControlOf(HWND window) const;

  const FormDefinition& definition_;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  std::map<std::string, std::unique_ptr<TControl>> controls_;
  std::vector<TControl*> creationOrder_;
  std::map<HWND, TControl*> byHandle_;
  std::map<int, TControl*> byId_;
  std::map<HWND, const ControlDefinition*> definitionOf_;
  HWND lastFocus_ = nullptr;
  int defaultId_ = 0;  // the default button's id, as DM_SETDEFID sets it
  bool firstShowPending_ = false;
};

}  // namespace korvane::ui
