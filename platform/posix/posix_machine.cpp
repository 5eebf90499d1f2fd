#include "platform/posix/posix_machine.h"

#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_environment.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_streams.h"
#include "platform/posix/terminal_capabilities.h"
#include "platform/posix/terminal_device.h"
#include "platform/posix/terminal_ownership.h"

namespace velqua {

namespace {

std::unique_ptr<TerminalOwnership> Own(TerminalDevice* terminal, PosixStreams& streams) {
  if (terminal == nullptr) {
    return nullptr;
  }
  // Keys come from the terminal only when standard input is the console.
  const bool keysFromElsewhere = !streams.InputIsConsole();
  return std::make_unique<TerminalOwnership>(terminal->Descriptor(), keysFromElsewhere);
}

// A slow picture's read gives way to a key only where keys are pressed.
int KeyDescriptor(const TerminalDevice* terminal, PosixStreams& streams) {
  return terminal != nullptr && streams.InputIsConsole() ? terminal->Descriptor() : -1;
}

}  // namespace

// Built in this order and torn down in the reverse one: the terminal is
// taken (raw mode, handlers) only once the streams know what they are, and
// given back last.
struct PosixMachine::Parts {
  PosixEnvironment environment;
  PosixClock clock;
  bool anotherSessions = false;
  std::unique_ptr<TerminalDevice> terminal = TerminalDevice::OpenControlling(&anotherSessions);
  PosixStreams streams{terminal.get()};
  PosixFileSystem files{KeyDescriptor(terminal.get(), streams)};
  std::unique_ptr<TerminalOwnership> ownership = Own(terminal.get(), streams);
  const bool utf8 = LocaleIsUtf8(environment);
  PosixKeyboard keyboard{terminal.get(), ownership ? ownership->Jobs().WakeDescriptor() : -1,
                         KeyDecoderOptions{utf8, 25'000'000}};
  PosixDisplay display{terminal.get(), ownership.get(), keyboard,
                       RendererOptions{ColourModeOf(environment), utf8},
                       AskTerminalForDirectColour(environment)};
};

PosixMachine::PosixMachine() : parts_(std::make_unique<Parts>()) {
  parts_->keyboard.SetAttention([display = &parts_->display] { display->Attend(true); });
  parts_->streams.SetBeforeConsoleOutput([display = &parts_->display] { display->HandOver(); });
}

PosixMachine::~PosixMachine() = default;

bool PosixMachine::HasTerminal() const {
  return parts_->terminal != nullptr;
}

bool PosixMachine::TerminalIsAnotherSessions() const {
  return parts_->anotherSessions;
}

int PosixMachine::KeyWatchFailure() const {
  const int ownership = parts_->ownership ? parts_->ownership->Failure() : 0;
  return ownership != 0 ? ownership : parts_->keyboard.WatchFailure();
}

Platform PosixMachine::MakePlatform(ToneOutput& tone) {
  return Platform{parts_->display,
                  parts_->keyboard,
                  parts_->streams,
                  parts_->clock,
                  parts_->files,
                  parts_->environment,
                  tone};
}

}  // namespace velqua
