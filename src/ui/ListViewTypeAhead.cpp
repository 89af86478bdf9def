#include "ListViewTypeAhead.h"

#include "TextCompare.h"

namespace korvane::ui {

LRESULT ListViewTypeAhead::FindItem(const NMLVFINDITEMA& find) const {
  if (find.lvfi.psz == nullptr) return -1;
  return FindRow(find.lvfi.psz, find.lvfi.flags, find.iStart);
}

LRESULT ListViewTypeAhead::FindItem(const NMLVFINDITEMW& find) const {
  if (find.lvfi.psz == nullptr) return -1;
  return FindRow(AnsiFromWide(find.lvfi.psz), find.lvfi.flags, find.iStart);
}

// The rows of one file share their caption: each run of them is compared
// once, so a keystroke costs one comparison per file, not per row.
LRESULT ListViewTypeAhead::FindRow(std::string_view text, UINT flags, int start) const {
  const size_t count = rows_.Count();
  if (count == 0 || !(flags & (LVFI_STRING | LVFI_PARTIAL))) return -1;
  const size_t first = start >= 0 && static_cast<size_t>(start) < count ? start : 0;
  const bool prefix = (flags & LVFI_PARTIAL) != 0;
  const CaseBlindText typed(text);
  const size_t runs = rows_.RunCount();
  const size_t firstRun = rows_.RunOfRow(first);
  // With wrapping, the last run looked at is the one before the first: the
  // rows of the first run above `first` have the caption that did not match.
  const size_t steps = (flags & LVFI_WRAP) ? runs : runs - firstRun;
  for (size_t step = 0; step < steps; ++step) {
    const size_t run = (firstRun + step) % runs;
    const std::string_view caption = rows_.CaptionOfRun(run);
    if (prefix ? typed.IsPrefixOf(caption) : typed.Equals(caption)) {
      return static_cast<LRESULT>(step == 0 ? first : rows_.FirstRowOfRun(run));
    }
  }
  return -1;
}

}  // namespace korvane::ui
