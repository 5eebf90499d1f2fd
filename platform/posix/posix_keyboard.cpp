/*
 * Turns the terminal's bytes into a queue of keys and sets the replies to queries apart from them.
 * Bytes go from ReadAvailable into the decoder, and Decode sorts what comes out into keys, cursor
 * report and status replies. TakeKey returns without a key when there is none but paces a polling
 * loop, WaitKey blocks until one comes, and AwaitCursorReport waits up to a deadline while keys
 * typed meanwhile stay queued. A hang-up sets gone_, after which no wait on the terminal is
 * started.
 */
#include "platform/posix/posix_keyboard.h"

#include <unistd.h>

#include <array>

#include "platform/posix/monotonic_sleep.h"
#include "platform/posix/posix_clock.h"

namespace velqua {

namespace {

// A reply slower than the wait for it still has its shape for this long
// after the wait ended, and is not taken for Shift+F3.
constexpr std::int64_t kLateReportNanoseconds = 2'000'000'000;
constexpr PcKey kEnter{13, 28};

}  // namespace

PosixKeyboard::PosixKeyboard(TerminalDevice* terminal, int wakeDescriptor,
                             KeyDecoderOptions options)
    : terminal_(terminal), wakeDescriptor_(wakeDescriptor), decoder_(options) {}

std::optional<PcKey> PosixKeyboard::TakeKey() {
  // A queued key is handed out without a count on the pacer, so only polls that find the queue
  // empty are slowed.
  if (keys_.empty()) {
    if (!watch_ && terminal_ != nullptr && !gone_) {
      watch_ = std::make_unique<InputWatch>(terminal_->Descriptor(), wakeDescriptor_);
    }
    if (pacer_.Count()) {
      EndBurst();
      Look();
    } else if (watch_ && watch_->Pending()) {
      Look();
    } else if (decoder_.Deadline()) {
      Decode(MonotonicNowNanoseconds());  // a lone Esc may have come due
    }
  }
  return PopKey();
}

std::optional<PcKey> PosixKeyboard::PopKey() {
  if (keys_.empty()) {
    return std::nullopt;
  }
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

// The one wake-up of a burst. Without a terminal, or with one that hung
// up, there is nothing to wake for, and the loop still keeps its pace.
void PosixKeyboard::EndBurst() {
  const std::int64_t deadline = pacer_.Deadline();
  if (MonotonicNowNanoseconds() < deadline && !(watch_ && watch_->Pending())) {
    if (terminal_ == nullptr || gone_) {
      SleepUntilMonotonic(deadline);
    } else {
      Wait(deadline);
    }
  }
  if (upkeep_) {
    upkeep_();
  }
  // Timed after the wait and the upkeep, so neither is charged to the next burst.
  pacer_.StartBurst(MonotonicNowNanoseconds());
}

void PosixKeyboard::Look() {
  if (terminal_ != nullptr && !gone_) {
    ReadAvailable();
    char drain[64];
    // Drained before Attend: a request that comes in between leaves the descriptor readable and is
    // seen next time, while the other order could swallow its wake. The loop relies on a
    // non-blocking descriptor, whose read fails once it is empty.
    while (wakeDescriptor_ >= 0 && read(wakeDescriptor_, drain, sizeof drain) > 0) {
    }
    Attend();
    if (watch_ && watch_->Ended()) {
      gone_ = true;  // hung up: it stays readable, with nothing to read
    }
  }
  Decode(MonotonicNowNanoseconds());
  if (watch_) {
    watch_->Rearm();
  }
}

// Gives Enter once no key can come any more, so that the caller is not held forever.
PcKey PosixKeyboard::WaitKey() {
  for (;;) {
    Look();
    if (auto key = PopKey()) {
      return *key;
    }
    if (terminal_ == nullptr || gone_ || !Wait(decoder_.Deadline())) {
      return kEnter;
    }
  }
}

std::optional<CellPosition> PosixKeyboard::AwaitCursorReport(std::int64_t deadlineNanoseconds) {
  if (terminal_ == nullptr) {
    return std::nullopt;
  }
  report_.reset();
  statusReplies_.clear();
  decoder_.SetAwaitingCursorReport(true);
  // With a wait of 150 ms the decoder goes on expecting a report until 2.15 s after the start.
  lateReportsUntil_ = deadlineNanoseconds + kLateReportNanoseconds;
  awaitingReport_ = true;
  while (!report_) {
    ReadAvailable();
    Decode(MonotonicNowNanoseconds());
    if (report_ || gone_ || MonotonicNowNanoseconds() >= deadlineNanoseconds) {
      break;
    }
    const auto escape = decoder_.Deadline();
    Wait(escape && *escape < deadlineNanoseconds ? *escape : deadlineNanoseconds);
  }
  awaitingReport_ = false;
  auto report = report_;
  report_.reset();
  return report;
}

bool PosixKeyboard::ReadAvailable() {
  std::array<std::uint8_t, 256> buffer{};
  for (;;) {
    const std::size_t count = terminal_->ReadAvailable(buffer);
    if (count == 0) {
      return !gone_;
    }
    decoder_.Feed(std::span(buffer.data(), count), MonotonicNowNanoseconds());
    // A short read has emptied the terminal: 300 bytes take two reads, 256 and 44.
    if (count < buffer.size()) {
      return true;
    }
  }
}

void PosixKeyboard::Decode(std::int64_t now) {
  if (lateReportsUntil_ && now >= *lateReportsUntil_) {
    decoder_.SetAwaitingCursorReport(false);
    lateReportsUntil_.reset();
  }
  while (auto input = decoder_.Next(now)) {
    if (input->kind == DecodedInput::Kind::CursorReport) {
      report_ = input->position;  // a late one is simply not asked for
    } else if (input->kind == DecodedInput::Kind::StatusReply) {
      if (awaitingReport_ && !report_) {
        statusReplies_.push_back(std::move(input->text));
      }
    } else {
      keys_.push_back(input->key);
    }
  }
}

// False only on a hang-up; a timeout gives true as well, so callers check the clock and the
// decoder again.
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
