// The commands of velqua-kit with their help, as data.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cli/kit_command_line.h"

namespace velqua {

// Every command of this build, in the order of the overview.
std::span<const CommandSpec> KitCommands();

// What to install for a command this build left out for want of its
// libraries; nothing for a command it has or never had. An empty name asks
// for any command of the group.
const char* LeftOutBecause(std::string_view group, std::string_view name);

// "scr png", ...: the commands this build left out, in the overview's order.
std::vector<std::string> LeftOutCommandNames();

}  // namespace velqua
