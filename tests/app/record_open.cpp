// Stands in for the application the shell opens a file with: appends the file
// it was given and the folder it was started in to the file named by the
// environment variable KORVANE_OPEN_LOG, one "file|folder" line per start.
// It shows no window (nor a console), so the window under test keeps the focus.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  char log[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("KORVANE_OPEN_LOG", log, sizeof log)) return 1;
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  FILE* out = std::fopen(log, "ab");
  if (out == nullptr) return 1;
  std::fprintf(out, "%s|%s\n", argc > 1 ? argv[1] : "", folder);
  std::fclose(out);
  return 0;
}
