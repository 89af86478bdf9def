// The application's entry: start the toolkit, create the window, run the loop.
#include <windows.h>

#include "SrchFrmF.h"
#include "ui/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using korvane::ui::Application;
  try {
    Application.Initialize();
    Application.SetTitle("Korvane Grep");
    korvane::Form1 = new korvane::TForm1();
    Application.SetMainForm(korvane::Form1);
  } catch (const std::exception& error) {
    Application.ShowException(error);
    return 0;
  }
  Application.Run();
  delete korvane::Form1;
  return 0;
}
