#include "app/velqua_command.h"

#include "app/command_line.h"
#include "app/run_show.h"
#include "platform/posix/picture_lookup.h"
#include "show/show.h"

namespace velqua {

namespace {

// A help or version that could not be written (a closed or full standard
// output) is a failure, not a success.
int Printed(std::ostream& out, std::string_view text) {
  out << text << std::flush;
  return out ? 0 : 1;
}

}  // namespace

int RunVelqua(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const CommandLine line = ReadCommandLine(arguments);
  switch (line.request) {
    case Request::Help:
      return Printed(out, HelpText());
    case Request::Version:
      return Printed(out, VersionText());
    case Request::UsageError:
      err << UsageErrorText(line) << std::flush;
      return kUsageErrorStatus;
    case Request::Show:
      break;
  }
  return RunShowOnThisMachine(FindPicture(line.picture, kPictureFileName));
}

}  // namespace velqua
