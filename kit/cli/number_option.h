// A command's whole-number option, such as --scale N or --width N: what
// every command with pictures or without shares.
#pragma once

#include <string>

#include "kit/cli/kit_command_line.h"

namespace velqua {

// --NAME's whole number from `lowest` to `highest`, or `otherwise`; throws
// UsageError for anything else.
int NumberOption(const CommandArguments& arguments, const std::string& name, int lowest,
                 int highest, int otherwise);

}  // namespace velqua
