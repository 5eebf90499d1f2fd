// The kit built without zlib or the console font the pictures are drawn in.
#include "kit/cli/kit_commands.h"
#include "kit/kit_error.h"

namespace velqua {

namespace {

[[noreturn]] void Unavailable() {
  throw KitFailure(
      "this velqua-kit was built without pictures; install zlib1g-dev and console-data "
      "(for /usr/share/consolefonts/default8x16.psf.gz) and build it again");
}

}  // namespace

int RunScrPng(const CommandArguments&, KitStreams&) {
  Unavailable();
}
int RunShowRecord(const CommandArguments&, KitStreams&) {
  Unavailable();
}
int RunShowRender(const CommandArguments&, KitStreams&) {
  Unavailable();
}
int RunShowGif(const CommandArguments&, KitStreams&) {
  Unavailable();
}

}  // namespace velqua
