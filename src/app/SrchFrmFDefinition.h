// The layout of the main window, as data.
#pragma once

#include "ui/FormDefinition.h"

namespace korvane {

extern const ui::FormDefinition kMainWindowDefinition;

}  // namespace korvane
