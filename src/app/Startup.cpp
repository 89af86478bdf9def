#include "Startup.h"

#include "AppTexts.h"
#include "engine/MessageText.h"
#include "platform/Platform.h"
#include "ui/Application.h"

namespace korvane {

void StartApplication() {
  using ui::Application;
  Application.Initialize();
  Application.SetTitle(kApplicationTitle);
  Application.OnException = [](const std::exception& error) {
    Application.ShowErrorMessage(WithClosingPeriod(error.what(), AnsiCodePage()));
  };
}

}  // namespace korvane
