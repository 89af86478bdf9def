// The lower-casing of a Japanese Windows system (code page 932), from data
// written on such a system: lets a build without CharLowerBuffA fold as the
// program does there.
#pragma once

#include "engine/codepage/CaseFolding.h"

namespace korvane {

const CaseFolding& CodePage932Folding();

}  // namespace korvane
