// The operating system behind the engine: one implementation per platform.
#pragma once

#include <chrono>
#include <memory>

#include "engine/codepage/CaseFolding.h"
#include "engine/codepage/CodePage.h"
#include "engine/folders/FileSystem.h"
#include "engine/history/History.h"

namespace korvane {

std::unique_ptr<FileSystem> CreateFileSystem();

// The system's ANSI code page, as it decides double-byte characters.
const CodePage& AnsiCodePage();

// The lower-casing used when letter case is ignored, built on first use.
const CaseFolding& AnsiCaseFolding();
// The same, built afresh from what the system says now.
CaseFolding BuildAnsiCaseFolding();

// The process's current directory, as the system reports it: no trailing
// separator except in a drive's (or the file system's) root.
std::string CurrentDirectory();

// True when the path names a folder, or the root of a drive that exists
// ("C:\\"), which the system's lookup never finds as an entry.
bool IsFolder(const std::string& path);

// How many processors this process may run on now: those of its affinity
// (which a user or a job may narrow), at least 1.
unsigned UsableProcessors();

// The processor time every thread of this process has used so far.
std::chrono::nanoseconds ProcessorTimeOfThisProcess();

// The files of the search history beside the executable.
std::unique_ptr<HistoryFiles> CreateHistoryFiles();

}  // namespace korvane
