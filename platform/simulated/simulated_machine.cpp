/*
 * Runs a platform whose time is a number, `now`, so that a test can script keys, input bytes and
 * file failures to exact nanoseconds and look at the frames and tone changes afterwards. Polls,
 * waits and sleeps move that number through `AdvanceTo`, which runs the tone ticks that fall due
 * on the way. Keys and input bytes are handed out once `now` has reached their scripted times, and
 * frames are stamped with it.
 */
#include "platform/simulated/simulated_machine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace velqua {

// --- display ---------------------------------------------------------------

void SimulatedDisplay::Present(const CellGrid& cells,
                               const std::optional<DisplayCursor>& newCursor) {
  presents++;
  // Against the last frame, not the display: a whole clear just before is
  // part of this change, and the frame must not be lost when the cells drawn
  // over it are as blank.
  const bool changed = cells != framed_ || (newCursor && newCursor != cursor);
  shown = cells;
  framed_ = cells;
  if (newCursor) {
    cursor = newCursor;
  }
  // A `Present` without a new cursor compares cells alone. An unchanged one still counts in
  // `presents` but adds no frame.
  if (changed) {
    frames.push_back({machine_.now, shown, cursor});
  }
}

// Leaves `framed_` alone and records no frame, so a clear shows up in `frames` only through a
// later `Present` that differs from the last one.
void SimulatedDisplay::ClearWhole(std::uint8_t attribute) {
  wholeClears++;
  shown.fill(Cell{32, attribute});
}

void SimulatedDisplay::GiveBackCursor(CellPosition position) {
  givenBack = position;
  cursor = DisplayCursor{position, startCursorVisible};
}

// --- keyboard --------------------------------------------------------------

void SimulatedKeyboard::Script(std::int64_t atNanoseconds, PcKey key) {
  keys_.emplace_back(atNanoseconds, key);
  // The stable sort keeps keys scripted for the same time in the order of their `Script` calls,
  // and puts the earliest at the front, where `TakeKey` and `WaitKey` look.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::size_t SimulatedKeyboard::Waiting() const {
  return static_cast<std::size_t>(std::count_if(
      keys_.begin(), keys_.end(), [this](const auto& k) { return k.first <= machine_.now; }));
}

// The pacer gets the time as a function, not a value, because its wait callback moves `now`.
void PaceLook(SimulatedMachine& machine, LookPacer& pacer, std::optional<std::int64_t> nextArrival,
              int& waits) {
  pacer.Look([&machine] { return machine.now; }, nextArrival,
             [&machine, &waits](std::int64_t until) {
               waits++;
               machine.AdvanceTo(until);
             });
}

std::optional<PcKey> SimulatedKeyboard::TakeKey() {
  polls++;
  machine_.AdvanceTo(machine_.now + pollNanoseconds);
  PaceLook(machine_, pacer_,
           keys_.empty() ? std::nullopt : std::optional<std::int64_t>(keys_.front().first),
           burstWaits);
  // Checked only after the poll's own time and any pacing wait have passed: a key that fell due
  // meanwhile is taken by this same poll, one due exactly now included.
  if (keys_.empty() || keys_.front().first > machine_.now) {
    return std::nullopt;
  }
  const PcKey key = keys_.front().second;
  keys_.pop_front();
  return key;
}

PcKey SimulatedKeyboard::WaitKey() {
  // With no key left, no amount of simulated time would end the wait, so the test fails here.
  if (keys_.empty()) {
    throw std::logic_error("the program waits for a key that the test never types");
  }
  machine_.AdvanceTo(std::max(machine_.now, keys_.front().first));
  const PcKey key = keys_.front().second;
  keys_.pop_front();
  return key;
}

// --- streams ---------------------------------------------------------------

void SimulatedStreams::ScriptInput(std::int64_t atNanoseconds, std::string_view bytes) {
  // Keyed by the offset of the chunk's first byte, so this must come before the append. "ab" at
  // time 5 and then "c" at time 9 give {0: 5, 2: 9}.
  arrivals_[input.size()] = atNanoseconds;
  input.append(bytes);
}

std::int64_t SimulatedStreams::ArrivalOf(std::size_t index) const {
  // The chunk holding a byte is the last one starting at or before it: with chunks at 0 and 2,
  // byte 1 finds 2 and steps back to 0. Bytes before the first scripted chunk arrive at time 0.
  auto after = arrivals_.upper_bound(index);
  return after == arrivals_.begin() ? 0 : std::prev(after)->second;
}

InputLook SimulatedStreams::ReadInputByte() {
  inputLooks++;
  const bool more = inputRead < input.size();
  std::int64_t now = machine_ != nullptr ? machine_->now : 0;
  if (machine_ != nullptr) {
    std::optional<std::int64_t> next;
    if (more) {
      next = ArrivalOf(inputRead);
    } else if (inputEndsAt > now) {
      next = inputEndsAt;
    }
    PaceLook(*machine_, pacer_, next, burstWaits);
    now = machine_->now;
  }
  if (more && ArrivalOf(inputRead) <= now) {
    return {InputLook::Kind::Byte, static_cast<std::uint8_t>(input[inputRead++])};
  }
  // `End` is reported only when every byte is read and `inputEndsAt` has come; until then an empty
  // look is `Nothing`.
  if (more || inputEndsAt > now) {
    return {InputLook::Kind::Nothing};
  }
  return {InputLook::Kind::End};
}

// --- clock -----------------------------------------------------------------

TimeOfDay SimulatedClock::LocalTime() {
  return TimeOfDayFromHundredths((startHundredths + machine_.now / 10'000'000) % kHundredthsPerDay);
}

void SimulatedClock::SetTimeOfDay(TimeOfDay time) {
  const std::int64_t wanted = HundredthsOf(time);
  const std::int64_t elapsed = machine_.now / 10'000'000 % kHundredthsPerDay;
  // Solves `LocalTime` for its start. The remainder can be negative, hence the added day: wanted
  // 100 with 250 elapsed gives -150, stored as a day less 150, and `LocalTime` then returns 100.
  startHundredths =
      ((wanted - elapsed) % kHundredthsPerDay + kHundredthsPerDay) % kHundredthsPerDay;
}

std::int64_t SimulatedClock::MonotonicNanoseconds() {
  return machine_.now;
}

void SimulatedClock::SleepUntil(std::int64_t deadlineNanoseconds) {
  machine_.AdvanceTo(deadlineNanoseconds);
}

// --- files -----------------------------------------------------------------

namespace {

class SimulatedFile final : public File {
 public:
  // Keeps references to the entry and the counter, so both must outlive the open file.
  SimulatedFile(const SimulatedFiles::Entry& entry, int& openFiles)
      : entry_(entry), openFiles_(openFiles) {
    openFiles_++;
  }
  ~SimulatedFile() override { openFiles_--; }
  SimulatedFile(const SimulatedFile&) = delete;
  SimulatedFile& operator=(const SimulatedFile&) = delete;

  ReadResult Read(std::span<std::uint8_t> buffer) override {
    std::size_t end = entry_.bytes.size();
    if (entry_.failAt) {
      end = std::min(end, *entry_.failAt);
    }
    const std::size_t available = end > position_ ? end - position_ : 0;
    const std::size_t count = std::min(available, buffer.size());
    std::memcpy(buffer.data(), entry_.bytes.data() + position_, count);
    position_ += count;
    ReadResult result{count, 0};
    // The error comes with the read that falls short at `failAt`. With 10 bytes and `failAt` 4, a
    // 6-byte read returns 4 bytes and the error; a 4-byte read returns 4 without it, and the next
    // returns 0 with it.
    if (count < buffer.size() && entry_.failAt && position_ >= *entry_.failAt) {
      result.errorCode = entry_.readError;
    }
    return result;
  }

 private:
  const SimulatedFiles::Entry& entry_;
  int& openFiles_;
  std::size_t position_ = 0;
};

}  // namespace

OpenResult SimulatedFiles::OpenForReading(std::string_view name) {
  const auto found = entries.find(name);
  if (found == entries.end()) {
    return {nullptr, 53, true};
  }
  const Entry& entry = found->second;
  if (entry.openError != 0) {
    // An entry marked `there` reports its error without the not-found flag, even for these two
    // codes.
    const bool notFound = entry.openError == 53 || entry.openError == 76;
    return {nullptr, entry.openError, notFound && !entry.there, entry.openErrno};
  }
  return {std::make_unique<SimulatedFile>(found->second, openFiles), 0};
}

// --- environment -----------------------------------------------------------

std::optional<std::string> SimulatedEnvironment::Get(std::string_view name) {
  const auto found = variables.find(name);
  if (found == variables.end()) {
    return std::nullopt;
  }
  return found->second;
}

// --- tone output -----------------------------------------------------------

void SimulatedToneOutput::Open(TickClient& tickClient) {
  client = &tickClient;
  open = true;
  ticksRun = LastTickStartedBy(machine_.now);  // the time base starts now, not at time 0
}

void SimulatedToneOutput::Close() {
  if (open) {
    closedAtTick = ticksRun;
    // A tone still sounding or running gets a closing silent entry, so `changes` ends in silence.
    // A second `Close` adds nothing.
    if (last_.frequencyHz != 0 || last_.running) {
      changes.push_back({ticksRun, ToneState{}});
    }
  }
  open = false;
  last_ = ToneState{};
}

void SimulatedToneOutput::RunTicksUntil(std::int64_t nanoseconds) {
  while (open && TickStartNanoseconds(ticksRun + 1) <= nanoseconds) {
    ticksRun++;
    const ToneState state = client->Tick();
    // `entryStarted` records a repeated note of the same frequency, which the comparison with
    // `last_` would miss.
    if (state.entryStarted || state.frequencyHz != last_.frequencyHz ||
        state.running != last_.running) {
      changes.push_back({ticksRun, state});
    }
    last_ = state;
  }
}

void SimulatedToneOutput::AwaitTick() {
  if (!open) {
    throw std::logic_error("the program waits on a time base that is not running");
  }
  // The tick loop includes a tick starting exactly at its limit, so advancing to the next tick's
  // start runs that tick.
  machine_.AdvanceTo(std::max(machine_.now, TickStartNanoseconds(ticksRun + 1)));
}

// --- machine ---------------------------------------------------------------

SimulatedMachine::SimulatedMachine()
    : display(*this), keyboard(*this), streams(*this), clock(*this), tone(*this) {}

Platform SimulatedMachine::MakePlatform() {
  return Platform{display, keyboard, streams, clock, files, environment, tone};
}

void SimulatedMachine::AdvanceTo(std::int64_t nanoseconds) {
  if (nanoseconds <= now) {
    return;
  }
  // Ticks run before `now` moves, so anything reading the time during a tick sees the time before
  // the whole step.
  tone.RunTicksUntil(nanoseconds);
  now = nanoseconds;
}

}  // namespace velqua
