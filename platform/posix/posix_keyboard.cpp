#include "platform/posix/posix_keyboard.h"

#include <unistd.h>

#include <array>

#include "platform/posix/posix_clock.h"

namespace velqua {

namespace {

// A reply slower than the wait for it still has its shape for this long
// after the wait ended, and is not taken for Shift+F3.
constexpr std::int64_t kLateReportNanoseconds = 2'000'000'000;
constexpr PcKey kEnter{13, 28};
// The show looks at the keyboard in a loop with no delay of its own; one look
// at the terminal per millisecond at the most keeps that loop from taking a
// whole processor, and a key that comes meanwhile ends the wait at once.
constexpr std::int64_t kLookIntervalNanoseconds = 1'000'000;

int MillisecondsUntil(std::int64_t deadline, std::int64_t now) {
  const std::int64_t remaining = deadline - now;
  if (remaining <= 0) {
    return 0;
  }
  return static_cast<int>((remaining + 999'999) / 1'000'000);
}

}  // namespace

PosixKeyboard::PosixKeyboard(TerminalDevice* terminal, int wakeDescriptor,
                             KeyDecoderOptions options)
    : terminal_(terminal), wakeDescriptor_(wakeDescriptor), decoder_(options) {}

std::optional<PcKey> PosixKeyboard::TakeKey() {
  Attend();
  if (keys_.empty() && terminal_ != nullptr) {
    PaceLooks();
    ReadAvailable();
    Decode(MonotonicNowNanoseconds());
  }
  if (keys_.empty()) {
    return std::nullopt;
  }
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void PosixKeyboard::PaceLooks() {
  if (!gone_ && MonotonicNowNanoseconds() < nextLook_) {
    Wait(nextLook_);
  }
  nextLook_ = MonotonicNowNanoseconds() + kLookIntervalNanoseconds;
}

PcKey PosixKeyboard::WaitKey() {
  for (;;) {
    if (auto key = TakeKey()) {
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
  decoder_.SetAwaitingCursorReport(true);
  lateReportsUntil_ = deadlineNanoseconds + kLateReportNanoseconds;
  while (!report_) {
    ReadAvailable();
    Decode(MonotonicNowNanoseconds());
    if (report_ || gone_ || MonotonicNowNanoseconds() >= deadlineNanoseconds) {
      break;
    }
    const auto escape = decoder_.Deadline();
    Wait(escape && *escape < deadlineNanoseconds ? *escape : deadlineNanoseconds);
  }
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
    } else {
      keys_.push_back(input->key);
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
    case WaitResult::Woken: {
      char drain[64];
      while (read(wakeDescriptor_, drain, sizeof drain) > 0) {
      }
      Attend();
      return true;
    }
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
