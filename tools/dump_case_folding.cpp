// Writes the lower-casing that this system builds for its ANSI code page (from
// CharLowerBuffA) as the data of src/engine/codepage/CodePage932Lower.inc, so that the
// native build can fold as a Japanese Windows does. Run it under Wine with
// code page 932: scripts/make-cp932-table.
#include <windows.h>

#include <cstdio>

#include "platform/Platform.h"

int main() {
  const korvane::CaseFolding& folding = korvane::AnsiCaseFolding();
  std::printf(
      "// The lower-casing of code page 932 as CharLowerBuffA does it, written by\n"
      "// tools/dump_case_folding.cpp under Wine (scripts/make-cp932-table); do not edit.\n"
      "// KORVANE_LOWER_BYTE(byte, lower): single bytes that change.\n"
      "// KORVANE_LOWER_PAIR(character, lower): double-byte characters that change,\n"
      "// as lead byte << 8 | second byte.\n"
      "// Written on code page %u.\n",
      GetACP());
  for (const auto& [from, to] : folding.ChangedBytes()) {
    std::printf("KORVANE_LOWER_BYTE(0x%02X, 0x%02X)\n", from, to);
  }
  for (const auto& [from, to] : folding.ChangedCharacters()) {
    std::printf("KORVANE_LOWER_PAIR(0x%04X, 0x%04X)\n", from, to);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
