// The keyboard of the controlling terminal: its bytes decoded into PC keys
// and kept in order until taken. Without a terminal there are no keys.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/keyboard.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/terminal_device.h"

namespace velqua {

class PosixKeyboard final : public Keyboard {
 public:
  // The terminal may be null; wakeDescriptor (or -1) interrupts a wait when
  // a signal wants attention.
  PosixKeyboard(TerminalDevice* terminal, int wakeDescriptor, KeyDecoderOptions options);

  // Runs at every look at the keyboard and after every interrupted wait:
  // the display's redraw after a resize or a job stop.
  void SetAttention(std::function<void()> attention) { attention_ = std::move(attention); }

  // Never waits for a key; a look that follows the last one within a
  // millisecond first waits out the rest of it, or until a byte comes.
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
  void PaceLooks();

  TerminalDevice* terminal_;
  int wakeDescriptor_;
  KeyDecoder decoder_;
  std::deque<PcKey> keys_;
  std::optional<CellPosition> report_;
  std::optional<std::int64_t> lateReportsUntil_;
  std::function<void()> attention_;
  bool gone_ = false;
  std::int64_t nextLook_ = 0;  // monotonic ns
};

}  // namespace velqua
