/*
 * Sorts messages into input and the rest by message number alone, except WM_NOTIFY, where the
 * control's notification code decides.
 */
#include "RunInput.h"

#include <commctrl.h>

#include "ui/Shell.h"

namespace korvane {
namespace {

bool IsInput(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_DROPFILES:
    case BM_CLICK:
    case WM_CONTEXTMENU:
    case WM_COMMAND:
      return true;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      return header != nullptr &&
             (header->code == NM_DBLCLK || header->code == NM_RETURN || header->code == NM_CLICK);
    }
    default:
      return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
             (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
             (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
  }
}

}  // namespace

bool RefuseDuringRun(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsInput(message, lParam)) return false;
  // A refused drop never reaches WMDropFiles, which would have taken over the handle in wParam, so
  // it is released here.
  if (message == WM_DROPFILES) ui::ReleaseDrop(reinterpret_cast<HDROP>(wParam));
  return true;
}

}  // namespace korvane
