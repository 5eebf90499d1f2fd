// The keyboard of the controlling terminal: its bytes read as they come,
// and the waits for them. What the bytes are (keys in order, a cursor
// report, status replies) is TerminalInput's to say, and the pace of the
// looks LookPacer's. Without a terminal there are no keys.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/look_pace.h"
#include "platform/posix/input_watch.h"
#include "platform/posix/terminal_device.h"
#include "platform/terminal/terminal_input.h"

namespace velqua {

class PosixKeyboard final : public Keyboard {
 public:
  // The terminal may be null; wakeDescriptor (or -1) interrupts a wait when
  // a signal wants attention. The terminal's input is watched from here on.
  PosixKeyboard(TerminalDevice* terminal, int wakeDescriptor, KeyDecoderOptions options);

  // Runs whenever a signal wanted attention: the display's redraw after a
  // resize or a job stop.
  void SetAttention(std::function<void()> attention) { attention_ = std::move(attention); }

  // The errno of what kept the terminal's input from being watched (no
  // descriptor or thread left); 0 when it is, or there is no terminal.
  int WatchFailure() const { return watch_ ? watch_->Failure() : 0; }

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
  // The status replies (the text of each ESC P ... ESC \) that came while
  // the last cursor report was awaited: the answers to queries sent in the
  // same write before the position query, which a terminal answers first.
  std::vector<std::string> TakeStatusReplies() { return input_.TakeStatusReplies(); }

 private:
  void ReadAvailable();
  // Waits for input, a signal or the deadline; false once the terminal is gone.
  bool Wait(std::optional<std::int64_t> deadlineNanoseconds);
  void Attend();
  // Reads what came, answers a signal's wake-up, decodes, and has the
  // watch watch again.
  void Look();
  // The wait at the end of a burst, until the time or input.
  void AwaitBurstEnd(std::int64_t until);

  TerminalDevice* terminal_;
  int wakeDescriptor_;
  TerminalInput input_;
  std::function<void()> attention_;
  bool gone_ = false;
  LookPacer pacer_;
  std::unique_ptr<InputWatch> watch_;  // with a terminal only
};

}  // namespace velqua
