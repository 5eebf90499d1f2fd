// An in-memory machine: cells and cursor as a terminal would show them,
// scripted keys with arrival times, simulated time, captured standard
// output, environment, files and recorded tones. The kit's recordings, the
// web edition's simulated show, the benchmarks and the tests run the show
// on it. Nothing here touches the operating system, and time moves only
// when the program waits.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/look_pace.h"
#include "platform/platform.h"
#include "platform/tick_time.h"

namespace velqua {

class SimulatedMachine;

class SimulatedDisplay final : public Display {
 public:
  struct Frame {
    std::int64_t timeNanoseconds;
    CellGrid cells;
    std::optional<DisplayCursor> cursor;
  };

  explicit SimulatedDisplay(SimulatedMachine& machine) : machine_(machine) {}
  std::optional<CellPosition> CursorAtStart() override { return startCursor; }
  void Present(const CellGrid& cells, const std::optional<DisplayCursor>& cursor) override;
  void ClearWhole(std::uint8_t attribute) override;
  void GiveBackCursor(CellPosition position) override;

  std::optional<CellPosition> startCursor = CellPosition{1, 1};
  bool startCursorVisible = true;       // the cursor as the platform left it
  CellGrid shown{};                     // what the display shows now
  std::optional<DisplayCursor> cursor;  // nothing: as the platform left it
  std::vector<Frame> frames;            // every change the display showed
  int presents = 0;
  int wholeClears = 0;
  std::optional<CellPosition> givenBack;  // where the cursor was given back

 private:
  SimulatedMachine& machine_;
  CellGrid framed_{};  // the cells of the last frame, or as at start
};

class SimulatedKeyboard final : public Keyboard {
 public:
  explicit SimulatedKeyboard(SimulatedMachine& machine) : machine_(machine) {}
  std::optional<PcKey> TakeKey() override;
  PcKey WaitKey() override;

  // A key that arrives at the given simulated time.
  void Script(std::int64_t atNanoseconds, PcKey key);
  void Type(PcKey key) { Script(0, key); }
  std::size_t Waiting() const;

  // Simulated time that one look at the keyboard costs; keeps a show that
  // never pauses moving through time.
  std::int64_t pollNanoseconds = kLookNanoseconds;
  int polls = 0;
  int burstWaits = 0;  // ends of a burst of looks that waited

 private:
  SimulatedMachine& machine_;
  std::deque<std::pair<std::int64_t, PcKey>> keys_;
  LookPacer pacer_;
};

// Looks paced as on the real machine: at the end of each burst of looks,
// simulated time moves on to the burst's deadline or to the arrival of the
// next input, whichever comes first.
void PaceLook(SimulatedMachine& machine, LookPacer& pacer, std::optional<std::int64_t> nextArrival,
              int& waits);

class SimulatedStreams final : public StandardStreams {
 public:
  // Without a machine no time passes: the input is there from the start.
  SimulatedStreams() = default;
  explicit SimulatedStreams(SimulatedMachine& machine) : machine_(&machine) {}
  bool InputIsConsole() override { return inputIsConsole; }
  bool OutputIsConsole() override { return outputIsConsole; }
  InputLook ReadInputByte() override;
  // Bytes of the redirected input that arrive at the simulated time, after
  // those already there; the bytes in `input` are there from the start.
  void ScriptInput(std::int64_t atNanoseconds, std::string_view bytes);
  void WriteOutput(std::string_view bytes) override { output.append(bytes); }
  void WriteError(std::string_view text) override { error.append(text); }
  void SuspendBreak() override { breakSuspended = true; }
  void RestoreBreak() override { breakSuspended = false; }

  bool inputIsConsole = true;
  bool outputIsConsole = true;
  std::string input;  // a redirected standard input
  std::size_t inputRead = 0;
  // The input ends once every byte is read and this time has come; before
  // that a look finds nothing (a pipe whose writer is still there).
  std::int64_t inputEndsAt = 0;
  int inputLooks = 0;
  int burstWaits = 0;
  std::string output;
  std::string error;  // standard error
  bool breakSuspended = false;

 private:
  std::int64_t ArrivalOf(std::size_t index) const;

  SimulatedMachine* machine_ = nullptr;
  std::map<std::size_t, std::int64_t> arrivals_;  // first index -> time
  LookPacer pacer_;
};

class SimulatedClock final : public Clock {
 public:
  explicit SimulatedClock(SimulatedMachine& machine) : machine_(machine) {}
  TimeOfDay LocalTime() override;
  std::int64_t MonotonicNanoseconds() override;
  void SleepUntil(std::int64_t deadlineNanoseconds) override;

  // Makes the time of day read as given at the present simulated time.
  void SetTimeOfDay(TimeOfDay time);

  // The time of day at simulated time 0, in hundredths since midnight.
  std::int64_t startHundredths = 12 * 360000;

 private:
  SimulatedMachine& machine_;
};

class SimulatedFiles final : public FileSystem {
 public:
  struct Entry {
    std::string bytes;
    int openError = 0;                  // refuse the open with this code
    std::optional<std::size_t> failAt;  // refuse reads from this offset on
    int readError = 54;
    // Refused as not found (53, 76), though the file is there, for this
    // reason of the system's (EMFILE, say).
    bool there = false;
    int openErrno = 0;
  };
  OpenResult OpenForReading(std::string_view name) override;

  std::map<std::string, Entry, std::less<>> entries;
  int openFiles = 0;  // files open now
};

class SimulatedEnvironment final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) override;
  std::map<std::string, std::string, std::less<>> variables;
};

class SimulatedToneOutput final : public ToneOutput {
 public:
  // One change of what sounds, at the start of a tick.
  struct Change {
    std::int64_t tick;
    ToneState state;
  };

  explicit SimulatedToneOutput(SimulatedMachine& machine) : machine_(machine) {}
  void Open(TickClient& client) override;
  void Wake() override { wakes++; }
  void Close() override;
  void AwaitTick() override;

  // Runs every tick that starts at or before the time.
  void RunTicksUntil(std::int64_t nanoseconds);

  TickClient* client = nullptr;
  bool open = false;
  std::int64_t ticksRun = 0;    // the last tick that ran
  std::vector<Change> changes;  // what sounded from which tick on
  std::optional<std::int64_t> closedAtTick;
  int wakes = 0;

 private:
  SimulatedMachine& machine_;
  ToneState last_{};
};

class SimulatedMachine {
 public:
  SimulatedMachine();
  SimulatedMachine(const SimulatedMachine&) = delete;
  SimulatedMachine& operator=(const SimulatedMachine&) = delete;

  Platform MakePlatform();

  // Moves simulated time forward, running the music ticks on the way.
  void AdvanceTo(std::int64_t nanoseconds);

  std::int64_t now = 0;  // simulated monotonic time, ns
  SimulatedDisplay display;
  SimulatedKeyboard keyboard;
  SimulatedStreams streams;
  SimulatedClock clock;
  SimulatedFiles files;
  SimulatedEnvironment environment;
  SimulatedToneOutput tone;
};

}  // namespace velqua
