// Standard input and output, and the platform's own reaction to Ctrl+C.
#pragma once

#include <cstdint>
#include <string_view>

namespace velqua {

// What a look at a redirected standard input finds.
struct InputLook {
  enum class Kind : std::uint8_t {
    Byte,     // a byte was waiting and is taken
    Nothing,  // no byte yet: the input is open, its writer has not written
    End,      // the input is over (or failed)
  };
  Kind kind = Kind::End;
  std::uint8_t byte = 0;
  friend bool operator==(const InputLook&, const InputLook&) = default;
};

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // A stream is the console when it is the controlling terminal itself.
  virtual bool InputIsConsole() = 0;
  virtual bool OutputIsConsole() = 0;
  // One byte of a redirected standard input if one is waiting. Never
  // waits for one; looks in a loop are paced as the keyboard's are.
  virtual InputLook ReadInputByte() = 0;
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Text for the user beside the program's own output, with plain line
  // ends (\n); while the program runs, where standard error is the console
  // its lines still begin at the left edge.
  virtual void WriteError(std::string_view text) = 0;
  // Ctrl+C as a key rather than a stop, for the rest of the run; and back.
  virtual void SuspendBreak() = 0;
  virtual void RestoreBreak() = 0;
};

}  // namespace velqua
