// The browser's machine behind the platform interfaces: a screen of cells
// the page draws on its canvas, the keys the page hands in, the page's
// clock, the picture the page fetched or was given, and the music's time
// base run between the show's steps (see web_time_base.h). One thread does
// everything: the show's waits are where the page gets its turn.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/look_pace.h"
#include "platform/platform.h"
#include "platform/web/web_time_base.h"

namespace velqua {

class WebDisplay final : public Display {
 public:
  explicit WebDisplay(WebTimeBase& time) : time_(time) {}
  std::optional<CellPosition> CursorAtStart() override { return CellPosition{1, 1}; }
  void Present(const CellGrid& cells, const std::optional<DisplayCursor>& cursor) override;
  void ClearWhole(std::uint8_t attribute) override;
  void GiveBackCursor(CellPosition position) override;

  // Standard output as the console shows it: at the cursor, a carriage
  // return to column 1, a line feed down a row (the screen scrolls up from
  // the bottom row), every other byte a character in grey on black.
  void WriteText(std::string_view bytes);

  // A blank screen, the cursor hidden: the page before a show.
  void Reset();

  CellGrid shown{};
  // The cursor as the page shows it; hidden until a show puts it anywhere.
  DisplayCursor cursor{{1, 1}, false};

 private:
  WebTimeBase& time_;
};

class WebKeyboard final : public Keyboard {
 public:
  explicit WebKeyboard(WebTimeBase& time) : time_(time) {}
  std::optional<PcKey> TakeKey() override;
  PcKey WaitKey() override;

  void Press(PcKey key) { keys_.push_back(key); }
  void Forget() { keys_.clear(); }

 private:
  WebTimeBase& time_;
  std::deque<PcKey> keys_;
  LookPacer pacer_;
};

// Standard input, output and error are the page's console; what the
// program writes is shown on the screen, its output kept for the page to
// quote.
class WebStreams final : public StandardStreams {
 public:
  explicit WebStreams(WebDisplay& display) : display_(display) {}
  bool InputIsConsole() override { return true; }
  bool OutputIsConsole() override { return true; }
  InputLook ReadInputByte() override { return {}; }
  void WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view text) override;
  void SuspendBreak() override {}
  void RestoreBreak() override {}

  std::string output;

 private:
  WebDisplay& display_;
};

class WebClock final : public Clock {
 public:
  explicit WebClock(WebTimeBase& time) : time_(time) {}
  TimeOfDay LocalTime() override;
  std::int64_t MonotonicNanoseconds() override;
  void SleepUntil(std::int64_t deadlineNanoseconds) override;

  // The time of day, in hundredths since midnight, that the clock reads now.
  void SetTimeOfDay(std::int64_t hundredths);

 private:
  WebTimeBase& time_;
  std::int64_t startHundredths_ = 0;
  std::int64_t startNanoseconds_ = 0;
};

// The files the page holds: the picture it fetched or was given.
class WebFiles final : public FileSystem {
 public:
  OpenResult OpenForReading(std::string_view name) override;
  std::map<std::string, std::string, std::less<>> files;
};

class WebEnvironment final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view) override { return std::nullopt; }
};

class WebToneOutput final : public ToneOutput {
 public:
  explicit WebToneOutput(WebTimeBase& time) : time_(time) {}
  void Open(TickClient& client) override { time_.Open(client); }
  void Wake() override {}
  void Close() override { time_.Close(); }
  void AwaitTick() override { time_.AwaitTick(); }

 private:
  WebTimeBase& time_;
};

class WebMachine {
 public:
  WebMachine() = default;
  WebMachine(const WebMachine&) = delete;
  WebMachine& operator=(const WebMachine&) = delete;

  Platform MakePlatform() {
    return Platform{display, keyboard, streams, clock, files, environment, tone};
  }

  WebTimeBase time;
  WebDisplay display{time};
  WebKeyboard keyboard{time};
  WebStreams streams{display};
  WebClock clock{time};
  WebFiles files;
  WebEnvironment environment;
  WebToneOutput tone{time};
};

}  // namespace velqua
