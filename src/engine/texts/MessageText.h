// How an error's message is shown to the user.
#pragma once

#include <string>
#include <string_view>

#include "engine/codepage/CodePage.h"

namespace korvane {

// Appends "." unless the message is empty or its last character (judged by its
// first byte) does not come after "." in byte order: a message ending in ".",
// a blank, "!", ",", ")" or "-" stays as it is, one ending in a letter or a
// Japanese character gets its period.
std::string WithClosingPeriod(std::string_view message, const CodePage& codePage);

}  // namespace korvane
