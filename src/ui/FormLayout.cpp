/*
 * Orders a form's children for the keyboard and docks them as it resizes. Both jobs take the flat
 * list of all built controls and sort out the parents by asking each window for its own. Docking
 * works on a shrinking rectangle of free room, so creation order decides which control gets a
 * corner.
 */
#include "FormLayout.h"

#include <algorithm>
#include <map>
#include <vector>

namespace korvane::ui {

void ArrangeTabOrder(std::span<const BuiltControl> controls) {
  std::vector<const BuiltControl*> ordered;
  for (const BuiltControl& built : controls) {
    if (built.definition->tabOrder >= 0) ordered.push_back(&built);
  }
  // Stable, so that equal positions keep their creation order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const BuiltControl* a, const BuiltControl* b) {
                     return a->definition->tabOrder < b->definition->tabOrder;
                   });
  // Each window goes right behind the last one placed under the same parent. Siblings A, B and C
  // with positions 2, 0 and 1 end up as B, C, A, ahead of those that take no focus.
  std::map<HWND, HWND> lastOfParent;
  for (const BuiltControl* built : ordered) {
    const HWND window = built->control->Handle();
    const HWND parent = GetParent(window);
    const auto previous = lastOfParent.find(parent);
    SetWindowPos(window, previous == lastOfParent.end() ? HWND_TOP : previous->second, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    lastOfParent[parent] = window;
  }
}

// Docks `window` at its edge of the room still free, which shrinks by it.
void DockAtEdge(HWND window, Align align, int width, int height, RECT& free) {
  // In an area of 800 by 600, a top control 40 high, a bottom one 20 high and then a right one 100
  // wide leave 700 by 540 at 0, 40.
  switch (align) {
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
    case Align::None:
      break;
  }
}

void AlignControls(HWND parent, std::span<const BuiltControl> controls, int dpi) {
  RECT free;
  GetClientRect(parent, &free);
  HWND client = nullptr;
  for (const BuiltControl& built : controls) {
    const HWND window = built.control->Handle();
    if (GetParent(window) != parent) continue;
    const ControlDefinition& d = *built.definition;
    // Held back until the loop ends, since controls created later may still take room at the
    // edges.
    if (d.align == Align::Client) client = window;
    DockAtEdge(window, d.align, Scaled(d.width, dpi), Scaled(d.height, dpi), free);
    // The whole list goes down again; the parent test above picks out the panel's own children.
    if (d.kind == ControlKind::Panel) AlignControls(window, controls, dpi);
  }
  if (client != nullptr) {
    // Edges can take more room than a small window has, so the remainder is kept from going
    // negative.
    MoveWindow(client, free.left, free.top, std::max<LONG>(0, free.right - free.left),
               std::max<LONG>(0, free.bottom - free.top), TRUE);
  }
}

}  // namespace korvane::ui
