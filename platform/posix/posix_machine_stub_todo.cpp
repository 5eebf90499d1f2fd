// Temporary: replaced by the terminal platform.
#include <ctime>
#include <iostream>

#include "platform/posix/posix_machine.h"

namespace velqua {

namespace {
// Frames are accepted and dropped, and the start cursor is reported as unknown.
struct NullDisplay final : Display {
  std::optional<CellPosition> CursorAtStart() override { return std::nullopt; }
  void Present(const CellGrid&, const std::optional<DisplayCursor>&) override {}
  void ClearWhole(std::uint8_t) override {}
  void GiveBackCursor(CellPosition) override {}
};
// WaitKey does not block: it returns a value-initialised PcKey at once, so a caller looping until
// some other key comes would spin.
struct NullKeyboard final : Keyboard {
  std::optional<PcKey> TakeKey() override { return std::nullopt; }
  PcKey WaitKey() override { return {}; }
};
struct NullStreams final : StandardStreams {
  bool InputIsConsole() override { return true; }
  bool OutputIsConsole() override { return true; }
  std::optional<std::uint8_t> ReadInputByte() override { return std::nullopt; }
  // Flushed on each write, so text appears in order with output that bypasses std::cout.
  void WriteOutput(std::string_view bytes) override { std::cout << bytes << std::flush; }
  void SuspendBreak() override {}
  void RestoreBreak() override {}
};
// Time stands still: the monotonic reading is 0 on each call and SleepUntil returns at once, so an
// interval measured here comes out as 0.
struct NullClock final : Clock {
  TimeOfDay LocalTime() override { return {}; }
  std::int64_t MonotonicNanoseconds() override { return 0; }
  void SleepUntil(std::int64_t) override {}
};
// Whatever the name, an open yields a null file and the code 53.
struct NullFiles final : FileSystem {
  OpenResult OpenForReading(std::string_view) override { return {nullptr, 53}; }
};
struct NullEnvironment final : Environment {
  std::optional<std::string> Get(std::string_view) override { return std::nullopt; }
};
}  // namespace

struct PosixMachine::Parts {
  NullDisplay display;
  NullKeyboard keyboard;
  NullStreams streams;
  NullClock clock;
  NullFiles files;
  NullEnvironment environment;
};

PosixMachine::PosixMachine() : parts_(std::make_unique<Parts>()) {}
// Defaulted here, where Parts is complete; unique_ptr cannot delete the incomplete type the header
// declares.
PosixMachine::~PosixMachine() = default;
Platform PosixMachine::MakePlatform(ToneOutput& tone) {
  return Platform{parts_->display, parts_->keyboard, parts_->streams, parts_->clock,
                  parts_->files,   parts_->environment, tone};
}

}  // namespace velqua
