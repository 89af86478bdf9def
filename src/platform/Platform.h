// The operating system behind the engine: one implementation per platform.
#pragma once

#include <memory>

#include "engine/CaseFolding.h"
#include "engine/CodePage.h"
#include "engine/FileSystem.h"

namespace korvane {

std::unique_ptr<FileSystem> CreateFileSystem();

// The system's ANSI code page, as it decides double-byte characters.
const CodePage& AnsiCodePage();

// The lower-casing used when letter case is ignored, built on first use.
const CaseFolding& AnsiCaseFolding();

}  // namespace korvane
