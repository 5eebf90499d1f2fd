// What the PC keyboard service reports for a key: the character code and
// the scan code of the US layout, with Alt before Ctrl before Shift as the
// BIOS ranks them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace velqua {

enum class NamedKey : std::uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  Tab,
};

// Modifier bits, as the xterm modifier parameter counts them (minus one).
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kCtrl = 4;

// A function, cursor or editing key with modifiers.
PcKey NamedPcKey(NamedKey key, unsigned modifiers);

// A character code as typed: 0x00-0x1F as the control keys that send them
// (8 Backspace, 9 Tab, 13 Enter, 27 Esc, 0 Ctrl+2), 0x20-0x7E with the scan
// code of their key, 0x80-0xFF with scan code 0 (as Alt+keypad gives them).
PcKey CharacterPcKey(std::uint8_t code);

// The key that carries the ASCII character with Alt held (Alt+A is (0, 30),
// Alt+1 is (0, 120), Alt+Enter is (0, 28)); nothing where the PC has none.
std::optional<PcKey> AltPcKey(std::uint8_t code);

// The key that carries the ASCII character with Ctrl held (Ctrl+A is
// (1, 30), Ctrl+2 is (0, 3)); nothing where the PC has none.
std::optional<PcKey> CtrlPcKey(std::uint8_t code);

// A key of the numeric keypad in application mode, by the character it
// stands for ('0'-'9', '.', '+', '-', '*', '/', '=', ',', Enter as '\r').
std::optional<PcKey> KeypadPcKey(char stands);

}  // namespace velqua
