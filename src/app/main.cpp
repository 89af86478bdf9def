// The application's entry: start the toolkit, create the window, run the loop.
#include <windows.h>

#include "SrchFrmF.h"
#include "Startup.h"
#include "ui/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using korvane::ui::Application;
  try {
    korvane::StartApplication();
    korvane::Form1 = new korvane::TForm1();
    Application.SetMainWindow(korvane::Form1->Handle());
  } catch (const std::exception& error) {
    Application.HandleException(error);
    return 0;
  }
  korvane::Form1->Show(Application.StartupShowCommand());
  Application.Run();
  delete korvane::Form1;
  return 0;
}
