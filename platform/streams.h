// Standard input and output, and the platform's own reaction to Ctrl+C.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velqua {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // A stream is the console when it is the controlling terminal itself.
  virtual bool InputIsConsole() = 0;
  virtual bool OutputIsConsole() = 0;
  // One byte of a redirected standard input; nothing at its end.
  virtual std::optional<std::uint8_t> ReadInputByte() = 0;
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Ctrl+C as a key rather than a stop, for the rest of the run; and back.
  virtual void SuspendBreak() = 0;
  virtual void RestoreBreak() = 0;
};

}  // namespace velqua
