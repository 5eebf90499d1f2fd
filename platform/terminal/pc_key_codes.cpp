#include "platform/terminal/pc_key_codes.h"

#include <array>
#include <cstring>

namespace velqua {

namespace {

// Scan codes (set 1, US layout) of the key that types each ASCII code. The
// control codes are the keys terminals send them for: 8 Backspace, 9 Tab,
// 13 Enter, 27 Esc; the rest are Ctrl with a letter or punctuation key.
constexpr std::array<std::uint8_t, 128> kAsciiScan = {
    3,  30, 48, 46, 32, 18, 33, 34, 14, 15, 36, 37, 38, 28, 49, 24,  // 0x00
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 1,  43, 27, 7,  12,  // 0x10
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  // 0x20 !"#$%&'()*+,-./
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 39, 39, 51, 13, 52, 53,  // 0x30 0-9:;<=>?
    3,  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // 0x40 @A-O
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 7,  12,  // 0x50 P-Z[\]^_
    41, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // 0x60 `a-o
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 41, 14,  // 0x70 p-z{|}~ DEL
};

struct NamedRow {
  PcKey plain, shift, ctrl, alt;
};

// Extended keys: (0, scan code). Shift does not change a cursor key's code;
// Alt and Ctrl give codes of their own on the enhanced keyboard.
constexpr std::array<NamedRow, 23> kNamedKeys = {{
    {{0, 59}, {0, 84}, {0, 94}, {0, 104}},     // F1
    {{0, 60}, {0, 85}, {0, 95}, {0, 105}},     // F2
    {{0, 61}, {0, 86}, {0, 96}, {0, 106}},     // F3
    {{0, 62}, {0, 87}, {0, 97}, {0, 107}},     // F4
    {{0, 63}, {0, 88}, {0, 98}, {0, 108}},     // F5
    {{0, 64}, {0, 89}, {0, 99}, {0, 109}},     // F6
    {{0, 65}, {0, 90}, {0, 100}, {0, 110}},    // F7
    {{0, 66}, {0, 91}, {0, 101}, {0, 111}},    // F8
    {{0, 67}, {0, 92}, {0, 102}, {0, 112}},    // F9
    {{0, 68}, {0, 93}, {0, 103}, {0, 113}},    // F10
    {{0, 133}, {0, 135}, {0, 137}, {0, 139}},  // F11
    {{0, 134}, {0, 136}, {0, 138}, {0, 140}},  // F12
    {{0, 72}, {0, 72}, {0, 141}, {0, 152}},    // Up
    {{0, 80}, {0, 80}, {0, 145}, {0, 160}},    // Down
    {{0, 77}, {0, 77}, {0, 116}, {0, 157}},    // Right
    {{0, 75}, {0, 75}, {0, 115}, {0, 155}},    // Left
    {{0, 71}, {0, 71}, {0, 119}, {0, 151}},    // Home
    {{0, 79}, {0, 79}, {0, 117}, {0, 159}},    // End
    {{0, 82}, {0, 82}, {0, 146}, {0, 162}},    // Insert
    {{0, 83}, {0, 83}, {0, 147}, {0, 163}},    // Delete
    {{0, 73}, {0, 73}, {0, 132}, {0, 153}},    // PageUp
    {{0, 81}, {0, 81}, {0, 118}, {0, 161}},    // PageDown
    {{9, 15}, {0, 15}, {0, 148}, {0, 165}},    // Tab
}};

struct CharacterKey {
  std::uint8_t code;
  PcKey key;
};

// Ctrl with a key that is not a letter: the few the PC gives a code.
constexpr std::array<CharacterKey, 14> kCtrlOthers = {{
    {'2', {0, 3}},
    {'@', {0, 3}},
    {' ', {32, 57}},
    {'6', {30, 7}},
    {'^', {30, 7}},
    {'-', {31, 12}},
    {'_', {31, 12}},
    {'[', {27, 26}},
    {']', {29, 27}},
    {'\\', {28, 43}},
    {'\r', {10, 28}},
    {0x7F, {127, 14}},
    {0x08, {127, 14}},
    {'\t', {0, 148}},
}};

struct KeypadKey {
  char stands;
  PcKey key;
};

constexpr std::array<KeypadKey, 17> kKeypad = {{
    {'0', {'0', 82}},
    {'1', {'1', 79}},
    {'2', {'2', 80}},
    {'3', {'3', 81}},
    {'4', {'4', 75}},
    {'5', {'5', 76}},
    {'6', {'6', 77}},
    {'7', {'7', 71}},
    {'8', {'8', 72}},
    {'9', {'9', 73}},
    {'.', {'.', 83}},
    {'+', {'+', 78}},
    {'-', {'-', 74}},
    {'*', {'*', 55}},
    {'/', {'/', 53}},
    {'\r', {13, 28}},
    {'=', {'=', 13}},
}};

bool IsLetter(std::uint8_t code) {
  return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

}  // namespace

PcKey NamedPcKey(NamedKey key, unsigned modifiers) {
  const NamedRow& row = kNamedKeys[static_cast<std::size_t>(key)];
  if (modifiers & kAlt) {
    return row.alt;
  }
  if (modifiers & kCtrl) {
    return row.ctrl;
  }
  return (modifiers & kShift) ? row.shift : row.plain;
}

PcKey CharacterPcKey(std::uint8_t code) {
  if (code >= 0x80) {
    return {code, 0};
  }
  return {code, kAsciiScan[code]};
}

std::optional<PcKey> AltPcKey(std::uint8_t code) {
  if (code >= 0x80) {
    return std::nullopt;
  }
  const std::uint8_t scan = kAsciiScan[code];
  if (code == ' ') {
    return PcKey{32, 57};
  }
  if (scan >= 2 && scan <= 13) {
    // The digit row: Alt+1 to Alt+0, Alt+minus, Alt+equals.
    return PcKey{0, static_cast<std::uint8_t>(scan - 2 + 120)};
  }
  if (code == '\t') {
    return PcKey{0, 165};
  }
  return PcKey{0, scan};
}

std::optional<PcKey> CtrlPcKey(std::uint8_t code) {
  if (IsLetter(code)) {
    return PcKey{static_cast<std::uint8_t>(code & 0x1F), kAsciiScan[code]};
  }
  for (const CharacterKey& entry : kCtrlOthers) {
    if (entry.code == code) {
      return entry.key;
    }
  }
  return std::nullopt;
}

std::optional<PcKey> KeypadPcKey(char stands) {
  for (const KeypadKey& entry : kKeypad) {
    if (entry.stands == stands) {
      return entry.key;
    }
  }
  return std::nullopt;
}

}  // namespace velqua
