// The music's own time base and the square-wave tone generator it drives.
#pragma once

#include <cstdint>

namespace velqua {

// One tick of the music time base is 2048 / 1193180 s.
inline constexpr std::int64_t kTickNumerator = 2048;
inline constexpr std::int64_t kTickDenominator = 1193180;

// What sounds after a tick.
struct ToneState {
  bool running = false;           // the tick process is on
  bool entryStarted = false;      // this tick took a new entry
  std::uint16_t frequencyHz = 0;  // 0: silence
};

// The side of the note queue that the time base runs. Tick is called on the
// time base's own thread and must not wait, lock or allocate.
class TickClient {
 public:
  virtual ~TickClient() = default;
  virtual ToneState Tick() noexcept = 0;
};

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // Starts the time base: from now on the client's Tick runs once per tick.
  // May return before an audio device is ready; must not hold up the display.
  virtual void Open(TickClient& client) = 0;
  // The tick process was switched on; a time base idling to save power
  // should resume its ticks now.
  virtual void Wake() = 0;
  // Stops the ticks at once (no Tick runs after it) and silences the
  // output: a device still plays what the ticks that ran asked for, which
  // its buffer holds, and nothing after.
  virtual void Close() = 0;
  // Blocks the show's thread until at least one further tick has run.
  virtual void AwaitTick() = 0;
};

}  // namespace velqua
