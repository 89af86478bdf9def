// The application object: title, main form, message loop with dialog-style
// keyboard handling, processing of pending messages, and the error box.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

namespace korvane::ui {

class TForm;

class TApplication {
 public:
  // Starts the common controls. Call once before any form is created.
  void Initialize();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // The first form created becomes the main form: closing it ends the loop.
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }

  // Shows the main form with the show command the process was started with,
  // then processes messages until the main form is closed. Returns the exit code.
  int Run();
  // Handles every pending message, then returns.
  void ProcessMessages();

  // Handles one message as the loop does: the keyboard interface of the form
  // it belongs to first, then translation and dispatch.
  void HandleMessage(MSG& message);

  // The error box: the message (with a closing "." where it needs one), the
  // title as caption, a stop icon and an OK button.
  void ShowException(const std::exception& error);
  void ShowErrorMessage(const std::string& message);

 private:
  bool IsDialogKey(MSG& message);

  std::string title_;
  TForm* mainForm_ = nullptr;
};

extern TApplication Application;

}  // namespace korvane::ui
