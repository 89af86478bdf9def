// The application object: title, main window, the message loop (each message
// offered to the windows' keyboard handling first) and the error box. It knows windows only as
// message filters, so that the forms build on it and not the other way round.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace korvane::ui {

// A window that sees its messages before they are translated and dispatched,
// as the dialog keyboard handling needs.
class TMessageFilter {
 public:
  virtual ~TMessageFilter() = default;
  // True when the message was handled and must not be dispatched.
  virtual bool PreTranslateMessage(MSG& message) = 0;
};

class TApplication {
 public:
  // Starts the common controls. Call once before any form is created.
  void Initialize();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // The main window: closing it ends the message loop; it owns the message
  // boxes.
  HWND MainWindow() const { return mainWindow_; }
  void SetMainWindow(HWND window) { mainWindow_ = window; }

  // The show command the process was started with, as the main window's
  // first show takes it: maximised, minimised without activation, or normal.
  int StartupShowCommand() const;

  // Processes messages until the main window is closed. Returns the exit code.
  int Run();
  // Handles one message as the loop does: the filters first, then
  // translation and dispatch.
  void HandleMessage(MSG& message);

  void AddMessageFilter(TMessageFilter* filter);
  void RemoveMessageFilter(TMessageFilter* filter);

  // Shows an error that escaped a handler: through OnException when set,
  // otherwise in the error box with the error's text as it is.
  void HandleException(const std::exception& error);
  std::function<void(const std::exception&)> OnException;

  // The error box: the text as given, the title as caption, a stop icon and
  // an OK button.
  void ShowErrorMessage(const std::string& text);

 private:
  std::string title_;
  HWND mainWindow_ = nullptr;
  std::vector<TMessageFilter*> filters_;
};

extern TApplication Application;

}  // namespace korvane::ui
