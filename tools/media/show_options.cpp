/*
 * Turns the show's command-line options into checked values and a recorded show. An absent option
 * falls back to the local clock, a fixed picture name or the caller's number, while malformed or
 * out-of-range text raises a UsageError that quotes it. RecordShowOfOptions joins the picture and
 * the start time into one recording.
 */
#include "tools/media/show_options.h"

#include <cstdio>

#include "platform/posix/posix_clock.h"
#include "console/error_messages.h"
#include "tools/kit_error.h"
#include "tools/media/picture_input.h"

namespace velqua {

namespace {

// The lower bound matters because %2d accepts a sign: "-5:00" reads as hour -5.
bool Fits(int value, int highest) { return value >= 0 && value <= highest; }

}  // namespace

TimeOfDay ReadTimeOfDay(const std::string& text) {
  TimeOfDay time;
  int consumed = 0;
  const char* c = text.c_str();
  // The longest form goes first, as a shorter one would match the front of a longer text and leave
  // the rest unread. Each retry clears the fields that the failed attempt filled.
  const bool read =
      std::sscanf(c, "%2d:%2d:%2d.%2d%n", &time.hours, &time.minutes, &time.seconds,
                  &time.hundredths, &consumed) == 4 ||
      (time = {}, std::sscanf(c, "%2d:%2d:%2d%n", &time.hours, &time.minutes, &time.seconds,
                              &consumed) == 3) ||
      (time = {}, std::sscanf(c, "%2d:%2d%n", &time.hours, &time.minutes, &consumed) == 2);
  // %n gives the characters used, so trailing text is refused: "21:30:xx" matches HH:MM with only
  // 5 of 8 used.
  if (!read || static_cast<std::size_t>(consumed) != text.size() || !Fits(time.hours, 23) ||
      !Fits(time.minutes, 59) || !Fits(time.seconds, 59) || !Fits(time.hundredths, 99)) {
    throw UsageError("--time " + text + ": expected a time of day HH:MM:SS.hh, such as 21:30:00.00");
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
  return arguments.Has("--picture") ? arguments.options.at("--picture") : "VELQUA.SCR";
}

int NumberOption(const CommandArguments& arguments, const std::string& name, int lowest,
                 int highest, int otherwise) {
  if (!arguments.Has(name)) {
    return otherwise;
  }
  const std::string& text = arguments.options.at(name);
  int value = 0;
  int consumed = 0;
  // "4x" reads as 4 but uses 1 of 2 characters, so it is refused.
  if (std::sscanf(text.c_str(), "%d%n", &value, &consumed) != 1 ||
      static_cast<std::size_t>(consumed) != text.size() || value < lowest || value > highest) {
    throw UsageError(name + " " + text + ": expected a whole number from " +
                     std::to_string(lowest) + " to " + std::to_string(highest));
  }
  return value;
}

ShowRecording RecordShowOfOptions(const CommandArguments& arguments, KitStreams& io) {
  const std::string picture = PictureOption(arguments);
  const TimeOfDay start = StartTimeOption(arguments);
  ShowRecording recording = RecordShow(ReadPictureForShow(picture, io), start);
  // A run-time error does not fail the command here: it is reported as a warning and the recording
  // is still returned.
  if (recording.errorCode != 0) {
    PrintWarnings(io, {picture + ": the show ends with run-time error " +
                       std::to_string(recording.errorCode) + ", " +
                       std::string(ErrorText(recording.errorCode))});
  }
  return recording;
}

}  // namespace velqua
