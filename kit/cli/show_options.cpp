/*
 * Turns the show commands' options into a finished recording. The picture path and start time are
 * settled first, then the picture is read, its notes are printed and the show is run from its
 * screen image. Bad times and a missing default picture end in exceptions, while a run-time error
 * of the show is only a warning and the recording is still returned.
 */
#include "kit/cli/show_options.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "console/error_messages.h"
#include "kit/files/input_files.h"
#include "kit/kit_error.h"
#include "kit/picture/picture_reading.h"
#include "platform/posix/installed_picture.h"
#include "platform/posix/picture_lookup.h"
#include "platform/posix/posix_clock.h"

namespace velqua {

namespace {

constexpr std::string_view kShowPictureName = "VELQUA.SCR";

// Reads digits up to `separator` (or the end) as one field of at most two
// digits, up to `highest`; moves past the separator.
bool ReadField(std::string_view& text, char separator, int highest, int& field) {
  // Without a separator left, the field runs to the end of the text.
  const std::size_t end = std::min(text.find(separator), text.size());
  const std::string_view digits = text.substr(0, end);
  // Having one or two digits and nothing else keeps std::stoi below from throwing or overflowing.
  if (digits.empty() || digits.size() > 2 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  field = std::stoi(std::string(digits));
  text.remove_prefix(end == text.size() ? end : end + 1);
  return field <= highest;
}

}  // namespace

TimeOfDay ReadTimeOfDay(const std::string& text) {
  TimeOfDay time;
  std::string_view rest = text;
  // For 21:30:00.00 the rest shrinks to 30:00.00, then 00.00, then 00, then nothing. A lone 21
  // fails here, as the minutes find no digits.
  bool read = ReadField(rest, ':', 23, time.hours) && ReadField(rest, ':', 59, time.minutes);
  if (read && !rest.empty()) {
    read = ReadField(rest, '.', 59, time.seconds) &&
           (rest.empty() || ReadField(rest, '\0', 99, time.hundredths));
  }
  // ReadField swallows the separator, so "21:30:" also leaves an empty rest; only its last
  // character gives it away. An empty text has already failed, so back() is not reached for it.
  if (!read || !rest.empty() || text.back() == ':' || text.back() == '.') {
    throw UsageError("--time " + text +
                     ": expected a time of day HH:MM:SS.hh, such as 21:30:00.00");
  }
  return time;
}

TimeOfDay StartTimeOption(const CommandArguments& arguments) {
  if (arguments.Has("--time")) {
    return ReadTimeOfDay(arguments.options.at("--time"));
  }
  return PosixClock().LocalTime();
}

std::string PictureOption(const CommandArguments& arguments) {
  return FindPicture(arguments.Has("--picture")
                         ? std::optional<std::string>(arguments.options.at("--picture"))
                         : std::nullopt,
                     kShowPictureName);
}

std::string MissingPictureText(const std::string& folder,
                               const std::optional<std::string>& installed) {
  std::string text =
      std::string(kShowPictureName) + ": no picture in " + folder + "; give one with --picture P";
  if (installed) {
    text += " (the show's own picture is " + *installed + ")";
  }
  return text;
}

ShowRecording RecordShowOfOptions(const CommandArguments& arguments, KitStreams& io) {
  const std::string picture = PictureOption(arguments);
  const TimeOfDay start = StartTimeOption(arguments);
  // The show's own name in a folder without it: as the show does, say where
  // it was looked for and where the installed picture is.
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as present and is left for
  // ReadFileBytes to report.
  if (!arguments.Has("--picture") && std::filesystem::symlink_status(picture, error).type() ==
                                         std::filesystem::file_type::not_found) {
    // The same error code now tells whether the folder's path could be had.
    const auto folder = std::filesystem::current_path(error);
    throw KitFailure(
        MissingPictureText(error ? "the current folder" : folder.string(), InstalledPicture()));
  }
  const PictureReading input = ReadPicture(picture, ReadFileBytes(picture), PictureUse::AnyPicture);
  PrintWarnings(io, input.artNotes, input.artNotesNotListed);
  ShowRecording recording = RecordShow(input.screenImage, start);
  if (recording.errorCode != 0) {
    PrintWarnings(io, {picture + ": the show ends with run-time error " +
                       std::to_string(recording.errorCode) + ", " +
                       std::string(ErrorText(recording.errorCode))});
  }
  return recording;
}

}  // namespace velqua
