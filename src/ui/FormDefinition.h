// A window's layout as data: the controls, their kinds, parents, positions,
// captions, keyboard order and initial states, in creation order.
#pragma once

#include <span>

namespace korvane::ui {

enum class ControlKind { Panel, Label, ComboBox, CheckBox, Button, ListView, StatusBar };

// Docking to an edge of the parent's client area, as the window resizes.
enum class Align { None, Top, Bottom, Right, Client };

enum ControlFlag : unsigned {
  kNoFlags = 0,
  kDefaultButton = 1,  // pressed by Enter
  kCancelButton = 2,   // pressed by Esc (the first of them in creation order)
  kChecked = 4,
  kDisabled = 8,
};

struct ColumnDefinition {
  const char* caption;
  int width;
};

struct ControlDefinition {
  const char* name;
  ControlKind kind;
  const char* parent;  // nullptr: the form itself
  Align align;
  int left, top, width, height;  // pixels at 96 pixels per inch
  const char* caption;
  int tabOrder;  // position among the parent's focusable children; -1: never focused
  unsigned flags;
};

struct FontDefinition {
  const char* face;
  int charset;
  int height;  // in pixels at 96 pixels per inch, negative: character height
};

struct FormDefinition {
  const char* caption;
  int clientWidth, clientHeight;  // pixels at 96 pixels per inch
  FontDefinition font;
  std::span<const ControlDefinition> controls;
  std::span<const ColumnDefinition> listColumns;  // of the one list view
};

}  // namespace korvane::ui
