// Terminal input bytes to PC keys: the xterm family (VTE, kitty and
// alacritty in their default mode), tmux and screen, the Linux console and
// rxvt. Pure: it is fed bytes with the time they came and asked for what
// they mean; it never reads or waits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/cells.h"
#include "platform/keyboard.h"

namespace velqua {

struct DecodedInput {
  enum class Kind : std::uint8_t { Key, CursorReport };
  Kind kind = Kind::Key;
  PcKey key;              // Kind::Key
  CellPosition position;  // Kind::CursorReport: 1-based, as the terminal counts
  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

struct KeyDecoderOptions {
  // UTF-8 input; otherwise a byte with the eighth bit set is Alt with the
  // low seven bits (xterm's default outside UTF-8).
  bool utf8 = true;
  // An ESC with nothing after it for this long is the Esc key.
  std::int64_t escapeNanoseconds = 25'000'000;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options = {});

  // Appends bytes that arrived at the given time (any monotonic clock).
  void Feed(std::span<const std::uint8_t> bytes, std::int64_t nowNanoseconds);

  // The next key (or awaited cursor report) the bytes make up, removing its
  // bytes. An incomplete sequence waits for its rest until the escape time
  // has passed since its last byte, then stands for what it has: ESC alone
  // is Esc, ESC [ and ESC O are Alt+[ and Alt+O, anything longer is dropped.
  // Bytes that mean no key (an unknown sequence, a character the PC set
  // lacks) are consumed without a result.
  std::optional<DecodedInput> Next(std::int64_t nowNanoseconds);

  // When an incomplete sequence will stand for itself; nothing when none.
  std::optional<std::int64_t> Deadline() const;

  // While set, CSI row ; column R is a cursor position report rather than
  // a key (it has the shape of Shift+F3).
  void SetAwaitingCursorReport(bool awaiting) { awaitingReport_ = awaiting; }

  bool Empty() const { return start_ == pending_.size(); }

 private:
  KeyDecoderOptions options_;
  std::vector<std::uint8_t> pending_;
  std::size_t start_ = 0;
  std::int64_t lastByteNanoseconds_ = 0;
  bool awaitingReport_ = false;
  bool discarding_ = false;  // inside an overlong sequence, up to its final byte
};

// Every key a whole buffer makes up, as if time then passed with no more
// input. The entry point for fuzzing.
std::vector<DecodedInput> DecodeBuffer(std::span<const std::uint8_t> bytes,
                                       KeyDecoderOptions options = {});

}  // namespace velqua
