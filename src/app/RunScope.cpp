#include "RunScope.h"

#include <commctrl.h>

#include <exception>

#include "AppTexts.h"
#include "RunInput.h"
#include "ui/Application.h"
#include "ui/Exceptions.h"
#include "ui/Forms.h"
#include "ui/Screen.h"

namespace korvane {
namespace {

constexpr UINT_PTR kRunSubclassId = 1;
// Asks the form whether a scope takes its messages: only the scope answers.
constexpr UINT kRunOnQuery = WM_APP + 2;

}  // namespace

// The messages first, as nothing is changed yet when they cannot be had.
RunScope::RunScope(ui::TForm& form) : form_(form), focus_(GetFocus()) {
  if (!SetWindowSubclass(form_.Handle(), &RunScope::FormProc, kRunSubclassId,
                         reinterpret_cast<DWORD_PTR>(this))) {
    throw ui::Exception(kSearchCannotStart);
  }
  ui::Screen.SetCursor(ui::crHourGlass);
  form_.SetEnabled(false);
}

RunScope::~RunScope() {
  search_.reset();
  // Before the window takes input again: the focus coming back is no input
  // to refuse.
  GiveBackMessages();
  form_.SetEnabled(true);
  if (focus_ && IsWindow(focus_) && GetActiveWindow() == form_.Handle()) SetFocus(focus_);
  ui::Screen.SetCursor(ui::crDefault);
  if (closeWhenOver_) form_.Close();
}

bool RunScope::IsOn(const ui::TForm& form) {
  return SendMessageA(form.Handle(), kRunOnQuery, 0, 0) == TRUE;
}

void RunScope::GiveBackMessages() {
  RemoveWindowSubclass(form_.Handle(), &RunScope::FormProc, kRunSubclassId);
}

LRESULT CALLBACK RunScope::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR self) {
  auto& scope = *reinterpret_cast<RunScope*>(self);
  if (message == kRunOnQuery) return TRUE;
  // No error may cross the window procedure: shown here, as the form shows
  // those of its own handlers.
  try {
    LRESULT result = 0;
    if (scope.HandleMessage(message, wParam, lParam, result)) return result;
  } catch (const std::exception& error) {
    ui::Application.HandleException(error);
    return 0;
  } catch (...) {
    ui::Application.HandleException(ui::Exception(""));
    return 0;
  }
  // A window destroyed during the run takes no subclass along.
  if (message == WM_NCDESTROY) scope.GiveBackMessages();
  return DefSubclassProc(window, message, wParam, lParam);
}

// During a run no input reaches a handler, however it is delivered (a drop
// among it: the boxes are to hold the run's texts when it ends); a close
// request (another program's, or the session's end) stops the search, and
// the window closes once the run is over.
bool RunScope::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  if (RefuseDuringRun(message, wParam, lParam)) return true;
  BackgroundSearch* search = Search();
  if (search == nullptr) return false;
  switch (message) {
    case WM_CLOSE:
      CloseWhenOver();
      search->RequestStop();
      return true;
    case WM_ENDSESSION:
      if (!wParam) return false;
      // The process may end as soon as this returns: no file stays open.
      CloseWhenOver();
      search->StopAndWait();
      return false;
    default:
      return false;
  }
}

}  // namespace korvane
