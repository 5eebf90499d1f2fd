/*
 * Turns the terminal's bytes into keys and cursor reports. ReadAvailable feeds the bytes with
 * their time into input_, Sort works out what they are, and TakeKey, WaitKey and AwaitCursorReport
 * take the results. TakeKey looks at the pacer's pace, while the other two block in Wait between
 * looks. Once gone_ is set it stays set, and no call waits on the terminal again.
 */
#include "platform/posix/posix_keyboard.h"

#include <unistd.h>

#include <array>

#include "platform/posix/monotonic_sleep.h"
#include "platform/posix/posix_clock.h"

namespace velqua {

namespace {

constexpr PcKey kEnter{13, 28};

}  // namespace

PosixKeyboard::PosixKeyboard(TerminalDevice* terminal, int wakeDescriptor,
                             KeyDecoderOptions options)
    : terminal_(terminal), wakeDescriptor_(wakeDescriptor), input_(options) {
  if (terminal_ != nullptr) {
    watch_ = std::make_unique<InputWatch>(terminal_->Descriptor(), wakeDescriptor_);
  }
}

std::optional<PcKey> PosixKeyboard::TakeKey() {
  if (!input_.HasKey()) {
    const bool pending = watch_ && watch_->Pending();
    const bool burstEnded =
        pacer_.Look(MonotonicNowNanoseconds, pending ? std::optional(kInputWaiting) : std::nullopt,
                    [this](std::int64_t until) { AwaitBurstEnd(until); });
    if (burstEnded || pending) {
      Look();
    } else if (input_.Deadline()) {
      input_.Sort(MonotonicNowNanoseconds());  // a lone Esc may have come due
    }
  }
  return input_.TakeKey();
}

// The one wake-up of a burst. Without a terminal, or with one that hung
// up, there is nothing to wake for, and the loop still keeps its pace.
void PosixKeyboard::AwaitBurstEnd(std::int64_t until) {
  if (terminal_ == nullptr || gone_) {
    SleepUntilMonotonic(until);
  } else {
    Wait(until);
  }
}

void PosixKeyboard::Look() {
  if (terminal_ != nullptr && !gone_) {
    ReadAvailable();
    char drain[64];
    // Drained before Attend, so a signal that comes while the callback runs leaves a byte for the
    // next wait. The loop stops only when a read yields nothing, so the descriptor has to be
    // non-blocking.
    while (wakeDescriptor_ >= 0 && read(wakeDescriptor_, drain, sizeof drain) > 0) {
    }
    Attend();
    if (watch_ && watch_->Ended()) {
      gone_ = true;  // hung up: it stays readable, with nothing to read
    }
  }
  input_.Sort(MonotonicNowNanoseconds());
  if (watch_) {
    watch_->Rearm();
  }
}

PcKey PosixKeyboard::WaitKey() {
  for (;;) {
    Look();
    if (auto key = input_.TakeKey()) {
      return *key;
    }
    // The null test comes first because Wait uses terminal_ unchecked. A time-out counts as true,
    // so the loop goes round and Look sorts an Esc that has come due.
    if (terminal_ == nullptr || gone_ || !Wait(input_.Deadline())) {
      return kEnter;
    }
  }
}

std::optional<CellPosition> PosixKeyboard::AwaitCursorReport(std::int64_t deadlineNanoseconds) {
  if (terminal_ == nullptr) {
    return std::nullopt;
  }
  input_.BeginReport(deadlineNanoseconds);
  for (;;) {
    ReadAvailable();
    input_.Sort(MonotonicNowNanoseconds());
    if (gone_ || input_.ReportOverAt(MonotonicNowNanoseconds())) {
      break;
    }
    // The result can be ignored: a hang-up sets gone_, which the loop tests after one last read.
    Wait(input_.ReportWaitUntil());
  }
  return input_.EndReport();
}

void PosixKeyboard::ReadAvailable() {
  std::array<std::uint8_t, 256> buffer{};
  for (;;) {
    const std::size_t count = terminal_->ReadAvailable(buffer);
    if (count == 0) {
      return;
    }
    input_.Feed(std::span(buffer.data(), count), MonotonicNowNanoseconds());
    // A short read means nothing is left: 300 bytes come as 256 and 44, and no third read is made.
    if (count < buffer.size()) {
      return;
    }
  }
}

bool PosixKeyboard::Wait(std::optional<std::int64_t> deadlineNanoseconds) {
  const int timeout =
      deadlineNanoseconds ? MillisecondsUntil(*deadlineNanoseconds, MonotonicNowNanoseconds()) : -1;
  switch (terminal_->Wait(timeout, wakeDescriptor_)) {
    case WaitResult::Gone:
      gone_ = true;
      return false;
    case WaitResult::Woken:
      Look();
      return true;
    default:
      return true;
  }
}

void PosixKeyboard::Attend() {
  if (attention_) {
    attention_();
  }
}

}  // namespace velqua
