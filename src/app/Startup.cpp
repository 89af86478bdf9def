#include "Startup.h"

#include <new>

#include "AppTexts.h"
#include "engine/texts/MessageText.h"
#include "platform/Platform.h"
#include "ui/Application.h"

namespace korvane {

void StartApplication() {
  using ui::Application;
  Application.Initialize();
  Application.SetTitle(kApplicationTitle);
  Application.OnException = [](const std::exception& error) {
    // The runtime's own text for running out of memory is English.
    const char* text =
        dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? kOutOfMemory : error.what();
    Application.ShowErrorMessage(WithClosingPeriod(text, AnsiCodePage()));
  };
}

}  // namespace korvane
