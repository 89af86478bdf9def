// The foldings the scans are tested with, each as the engine holds it and as
// the reference scan's plain data.
#pragma once

#include "ReferenceFolding.h"
#include "engine/codepage/CaseFolding.h"
#include "engine/codepage/CodePage932Folding.h"

namespace korvane::test {

// The folding of the engine and the plain one of the reference scan, alike.
struct Folding {
  const char* name;
  const CaseFolding& engine;
  const ReferenceFolding& reference;
};

inline const Folding& Ascii() {
  static const CaseFolding ascii = CaseFolding::AsciiLetters();
  static const Folding folding{"ASCII", ascii, AsciiReference()};
  return folding;
}

// Code page 932 as a Japanese Windows system lower-cases it: besides A-Z,
// fullwidth, Greek and Cyrillic letters, whole characters at a time.
inline const Folding& CodePage932() {
  static const Folding folding{"code page 932", CodePage932Folding(), CodePage932Reference()};
  return folding;
}

}  // namespace korvane::test
