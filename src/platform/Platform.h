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

// The process's current directory, as the system reports it: no trailing
// separator except in a drive's (or the file system's) root.
std::string CurrentDirectory();

}  // namespace korvane
