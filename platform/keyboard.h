// The keyboard, looked at without waiting.
#pragma once

#include <cstdint>
#include <optional>

namespace velqua {

// A key as the PC keyboard service reports it. Character 0 marks an
// extended key whose scan code tells which; (0, 0) is Ctrl+Break.
struct PcKey {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next waiting key, taken out of the buffer; nothing when none waits.
  // Never waits.
  virtual std::optional<PcKey> TakeKey() = 0;
  // Blocks until a key comes and takes it.
  virtual PcKey WaitKey() = 0;
};

}  // namespace velqua
