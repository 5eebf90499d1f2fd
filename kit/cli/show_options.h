// The options the show commands share: --picture, --time and --scale.
#pragma once

#include <optional>
#include <string>

#include "kit/cli/kit_command_line.h"
#include "kit/cli/number_option.h"
#include "kit/media/show_recording.h"
#include "platform/clock.h"

namespace velqua {

// --scale of a picture: its pixels N x N, N from 1 to this.
inline constexpr int kLargestPictureScale = 8;

// "HH:MM:SS.hh", "HH:MM:SS" or "HH:MM"; throws UsageError otherwise.
TimeOfDay ReadTimeOfDay(const std::string& text);

// --time, or the local time now, as the show would take it.
TimeOfDay StartTimeOption(const CommandArguments& arguments);

// --picture, or the picture the show plays without one: VELQUA.SCR in the
// current folder, else the installed picture.
std::string PictureOption(const CommandArguments& arguments);

// Why the show's picture was not found in the folder (the current one),
// with the installed picture's path when there is one.
std::string MissingPictureText(const std::string& folder,
                               const std::optional<std::string>& installed);

// The show of --picture at --time, run to its end; a run-time error it
// ends with is a warning.
ShowRecording RecordShowOfOptions(const CommandArguments& arguments, KitStreams& io);

}  // namespace velqua
