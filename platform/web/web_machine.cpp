#include "platform/web/web_machine.h"

#include <algorithm>
#include <cstring>

#include "platform/web/page_bridge.h"

namespace velqua {

namespace {

constexpr std::int64_t kNanosecondsPerHundredth = 10'000'000;

// Holds a view of the bytes, not a copy, so they must outlive the file.
class BytesFile final : public File {
 public:
  explicit BytesFile(std::string_view bytes) : bytes_(bytes) {}
  ReadResult Read(std::span<std::uint8_t> buffer) override {
    // offset_ grows only by what was copied and so never passes the size; at the end, reads give 0
    // bytes and no error.
    const std::size_t count = std::min(buffer.size(), bytes_.size() - offset_);
    std::memcpy(buffer.data(), bytes_.data() + offset_, count);
    offset_ += count;
    return {count, 0};
  }

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

}  // namespace

// --- display ---------------------------------------------------------------

void WebDisplay::Present(const CellGrid& cells, const std::optional<DisplayCursor>& newCursor) {
  time_.PayOwed();
  shown = cells;
  if (newCursor) {
    cursor = *newCursor;
  }
  page::ScreenChanged();
}

void WebDisplay::ClearWhole(std::uint8_t attribute) {
  time_.PayOwed();
  shown.fill(Cell{32, attribute});
  page::ScreenChanged();
}

void WebDisplay::GiveBackCursor(CellPosition position) {
  time_.PayOwed();
  cursor = DisplayCursor{position, true};
  page::ScreenChanged();
}

void WebDisplay::WriteText(std::string_view bytes) {
  time_.PayOwed();
  CellPosition& at = cursor.position;
  // Past the bottom row the whole screen moves up a row, as the console's
  // teletype output scrolls it.
  const auto keepOnScreen = [this, &at] {
    if (at.row > kScreenRows) {
      std::copy(shown.begin() + kScreenColumns, shown.end(), shown.begin());
      std::fill(shown.end() - kScreenColumns, shown.end(), Cell{32, 0x07});
      at.row = kScreenRows;
    }
  };
  for (const char byte : bytes) {
    if (byte == '\r') {
      at.column = 1;
    } else if (byte == '\n') {
      at.row++;
    } else {
      if (at.column > kScreenColumns) {
        at.column = 1;
        at.row++;
      }
      keepOnScreen();
      shown[static_cast<std::size_t>(CellIndex(at.row, at.column))] =
          Cell{static_cast<std::uint8_t>(byte), 0x07};
      at.column++;
    }
    keepOnScreen();
  }
  page::ScreenChanged();
}

void WebDisplay::Reset() {
  shown.fill(Cell{32, 0x07});
  cursor = DisplayCursor{{1, 1}, false};
  page::ScreenChanged();
}

// --- keyboard --------------------------------------------------------------

// Looks in a loop are paced as on the terminal, with one difference: the
// end of every burst goes round the browser's event loop, even when the
// burst took longer than its period, or no key could ever arrive. Each look
// takes the show's time kLookNanoseconds further, as in the simulated show:
// the page's looks cost next to nothing, and a dance found halfway through
// a burst would otherwise start before its time, each one earlier than the
// last.
std::optional<PcKey> WebKeyboard::TakeKey() {
  time_.RunDueTicks();
  time_.ShowReached(time_.ShowNow() + kLookNanoseconds);
  if (pacer_.Count()) {
    const std::int64_t until = std::max(pacer_.Deadline(), time_.ShowNow());
    time_.WaitUntil(until, [this] { return !keys_.empty(); });
    if (keys_.empty()) {
      time_.ShowReached(until);
    }
    pacer_.StartBurst(time_.ShowNow());
  }
  if (keys_.empty()) {
    return std::nullopt;
  }
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

PcKey WebKeyboard::WaitKey() {
  constexpr std::int64_t kLongWaitNanoseconds = 1'000'000'000;
  // A wait may end after its second without a key, so the queue is looked at again each time.
  while (keys_.empty()) {
    time_.WaitUntil(page::NowNanoseconds() + kLongWaitNanoseconds,
                    [this] { return !keys_.empty(); });
  }
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

// --- standard streams ------------------------------------------------------

void WebStreams::WriteOutput(std::string_view bytes) {
  // Output is both collected and drawn; WriteError only draws.
  output.append(bytes);
  display_.WriteText(bytes);
}

// Each line from the left edge, as on the terminal.
void WebStreams::WriteError(std::string_view text) {
  for (const char byte : text) {
    display_.WriteText(byte == '\n' ? std::string_view("\r\n") : std::string_view(&byte, 1));
  }
}

// --- clock -----------------------------------------------------------------

TimeOfDay WebClock::LocalTime() {
  const std::int64_t elapsed =
      (MonotonicNanoseconds() - startNanoseconds_) / kNanosecondsPerHundredth;
  return TimeOfDayFromHundredths((startHundredths_ + elapsed) % kHundredthsPerDay);
}

std::int64_t WebClock::MonotonicNanoseconds() {
  time_.PayOwed();
  return time_.ShowNow();
}

void WebClock::SleepUntil(std::int64_t deadlineNanoseconds) {
  time_.WaitUntil(deadlineNanoseconds, nullptr);
  time_.ShowReached(deadlineNanoseconds);
}

void WebClock::SetTimeOfDay(std::int64_t hundredths) {
  startHundredths_ = hundredths % kHundredthsPerDay;
  startNanoseconds_ = time_.ShowNow();
}

// --- files -----------------------------------------------------------------

OpenResult WebFiles::OpenForReading(std::string_view name) {
  const auto found = files.find(name);
  if (found == files.end()) {
    return {nullptr, 53};  // File not found
  }
  return {std::make_unique<BytesFile>(found->second), 0};
}

}  // namespace velqua
