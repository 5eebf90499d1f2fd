// Test driver of the terminal layer, run by the test_terminal_*.sh scripts
// in tmux:
//
//   velqua-terminal-driver MODE [KEY-LOG]
//
// It draws a few cells in several colours through the text screen, hides
// the cursor, waits for a key (written to KEY-LOG as "character scan"), and
// then ends as MODE says:
//   end        the normal end (exit 0)
//   error      a run-time error: report and key prompt (exit 5)
//   crash      a write through a null pointer
//   terminate  std::terminate
//   keys       logs every key the terminal sends, as the machine reports
//              them, until 'q'
//   clear      clears the screen (the whole window), waits for one more key
// With standard input redirected, its end ends the program.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/posix/posix_machine.h"

namespace {

// No sound: the driver never plays music.
class SilentTone final : public velqua::ToneOutput {
 public:
  void Open(velqua::TickClient&) override {}
  void Wake() override {}
  void Close() override {}
  void AwaitTick() override {}
};

void LogKey(const std::string& path, int character, int scan) {
  if (!path.empty()) {
    std::ofstream(path, std::ios::app) << character << ' ' << scan << '\n';
  }
}

void Draw(velqua::Console& console) {
  auto& screen = console.screen;
  screen.SetColor(14, 1);
  screen.SetCursor(1, 1, 0);
  screen.PrintText("Hello");
  screen.SetColor(12, 0);
  screen.SetCursor(2, 1, 0);
  // Characters a terminal would obey if they reached it raw: ESC, BEL, CR.
  screen.PrintText(std::string_view("\x1b\x07\x0d\x01\xb0\xdb", 6));
  screen.SetColor(15 + 16, 4);
  screen.SetCursor(3, 1, 0);
  screen.PrintText("blink");
  screen.SetColor(10, 0);
  screen.SetCursor(25, 80, 0);
  screen.PrintText("Z");
  screen.SetColor(7, 0);
  screen.SetCursor(5, 10, 0);
  screen.CharAt(5, 10, 0);  // shows the cursor's state: hidden
}

// A key from the poll, waiting in small steps as the show would.
velqua::ByteString AwaitKey(velqua::Console& console) {
  for (;;) {
    velqua::ByteString key = console.keys.PollKey();
    if (!key.empty()) {
      return key;
    }
    auto& clock = console.platform.clock;
    clock.SleepUntil(clock.MonotonicNanoseconds() + 5'000'000);
  }
}

void LogKeys(velqua::Console& console, const std::string& log) {
  auto& keyboard = console.platform.keyboard;
  for (;;) {
    const velqua::PcKey key = keyboard.WaitKey();
    LogKey(log, key.character, key.scan);
    if (key.character == 'q') {
      return;
    }
  }
}

// A real fault, also in the sanitizer build (whose checks would otherwise
// end the process before the store, without any signal).
[[noreturn]] __attribute__((no_sanitize("undefined"))) void Crash() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  std::terminate();
}

void Run(velqua::Console& console, std::string_view mode, const std::string& log) {
  Draw(console);
  if (mode == "keys") {
    LogKeys(console, log);
    console.lifetime.EndProgram();
  }
  const velqua::ByteString key = AwaitKey(console);
  LogKey(log, static_cast<unsigned char>(key[0]),
         key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0);
  if (mode == "error") {
    console.screen.SetCursor(0, 1, 0);  // error 5
  } else if (mode == "crash") {
    Crash();
  } else if (mode == "terminate") {
    std::terminate();
  } else if (mode == "clear") {
    console.screen.ClearScreen();
    AwaitKey(console);
  }
  console.lifetime.EndProgram();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "end";
  const std::string log = argc > 2 ? argv[2] : "";
  velqua::PosixMachine machine;
  SilentTone tone;
  velqua::Platform platform = machine.MakePlatform(tone);
  velqua::Console console(platform);
  return console.lifetime.StartProgram([&] { Run(console, mode, log); });
}
