// The window layer's own texts. Japanese texts are written as their
// code page 932 (Shift-JIS) bytes, with the text and a gloss beside them.
#pragma once

namespace korvane::ui {

// "行を挿入できません" (cannot insert a line)
inline constexpr char kCannotInsert[] =
    "\x8d\x73\x82\xf0\x91\x7d\x93\xfc\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

// Faults of the program itself, never seen in a working build.
inline constexpr char kCannotCreateWindow[] = "cannot create the window";
inline constexpr char kCannotCreateControl[] = "cannot create ";
inline constexpr char kNoSuchControl[] = "no control named ";
inline constexpr char kUnknownControlKind[] = "unknown control kind";

}  // namespace korvane::ui
