// Typing in the result list: the control asks a virtual list for the row
// that begins with the typed text (LVN_ODFINDITEM), and this answers from the
// rows' captions.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string_view>

#include "RowStore.h"

namespace korvane::ui {

class ListViewTypeAhead {
 public:
  explicit ListViewTypeAhead(const RowStore& rows) : rows_(rows) {}

  // The row the control asks for with LVN_ODFINDITEMA or LVN_ODFINDITEMW, or -1.
  LRESULT FindItem(const NMLVFINDITEMA& find) const;
  LRESULT FindItem(const NMLVFINDITEMW& find) const;
  // The first row from `start` on (wrapping round if asked) whose caption
  // begins with `text`, or equals it, in any letter case; -1 for none.
  LRESULT FindRow(std::string_view text, UINT flags, int start) const;

 private:
  const RowStore& rows_;
};

}  // namespace korvane::ui
