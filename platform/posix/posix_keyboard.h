// The keyboard of the controlling terminal: its bytes decoded into PC keys
// and kept in order until taken. Without a terminal there are no keys.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/keyboard.h"
#include "platform/look_pace.h"
#include "platform/posix/input_watch.h"
#include "platform/terminal/key_decoder.h"
#include "platform/posix/terminal_device.h"

namespace velqua {

class PosixKeyboard final : public Keyboard {
 public:
  // The terminal may be null; wakeDescriptor (or -1) interrupts a wait when
  // a signal wants attention.
  PosixKeyboard(TerminalDevice* terminal, int wakeDescriptor, KeyDecoderOptions options);

  // Runs whenever a signal wanted attention: the display's redraw after a
  // resize or a job stop.
  void SetAttention(std::function<void()> attention) { attention_ = std::move(attention); }
  // Runs at the end of every burst of looks: keeping the terminal's modes
  // (someone may have changed them under the program).
  void SetUpkeep(std::function<void()> upkeep) { upkeep_ = std::move(upkeep); }

  // Never waits for a key. Looks are paced (see LookPacer): inside a burst
  // a look costs one atomic load unless the watch saw input or a signal
  // come, and the end of a burst waits out its period unless a byte or a
  // signal comes first.
  std::optional<PcKey> TakeKey() override;
  // With no terminal, or once it hung up, there is no key to wait for:
  // Enter comes back at once.
  PcKey WaitKey() override;

  // The reply to a cursor position query just sent, or nothing by the
  // deadline (monotonic ns). Keys that come meanwhile stay for TakeKey; a
  // reply that comes later is still recognised for a while and dropped.
  std::optional<CellPosition> AwaitCursorReport(std::int64_t deadlineNanoseconds);

 private:
  bool ReadAvailable();  // false once the terminal hung up
  void Decode(std::int64_t now);
  // Waits for input, a signal or the deadline; false once the terminal is gone.
  bool Wait(std::optional<std::int64_t> deadlineNanoseconds);
  void Attend();
  // Reads what came, answers a signal's wake-up, decodes, and has the
  // watch watch again.
  void Look();
  void EndBurst();
  std::optional<PcKey> PopKey();

  TerminalDevice* terminal_;
  int wakeDescriptor_;
  KeyDecoder decoder_;
  std::deque<PcKey> keys_;
  std::optional<CellPosition> report_;
  std::optional<std::int64_t> lateReportsUntil_;
  std::function<void()> attention_;
  std::function<void()> upkeep_;
  bool gone_ = false;
  LookPacer pacer_;
  std::unique_ptr<InputWatch> watch_;  // from the first TakeKey on
};

}  // namespace velqua
