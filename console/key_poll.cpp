#include "console/key_poll.h"

#include <array>

namespace velqua {

namespace {

// The scan codes of the extended keys that the poll reports as 0 + code;
// every other extended key is taken and dropped.
struct ScanRange {
  std::uint8_t first;
  std::uint8_t last;
};

constexpr ScanRange kReportedScanCodes[] = {
    {3, 3},      // Ctrl+2 (NUL)
    {15, 15},    // Shift+Tab
    {16, 25},    // Alt+Q W E R T Y U I O P
    {30, 38},    // Alt+A S D F G H J K L
    {44, 50},    // Alt+Z X C V B N M
    {59, 68},    // F1-F10
    {71, 73},    // Home, Up, PgUp
    {75, 75},    // Left
    {77, 77},    // Right
    {79, 83},    // End, Down, PgDn, Ins, Del
    {84, 93},    // Shift+F1-F10
    {94, 103},   // Ctrl+F1-F10
    {104, 113},  // Alt+F1-F10
    {114, 119},  // Ctrl+PrtSc, Ctrl+Left, Ctrl+Right, Ctrl+End, Ctrl+PgDn, Ctrl+Home
    {120, 131},  // Alt+1-9, Alt+0, Alt+minus, Alt+equals
    {132, 132},  // Ctrl+PgUp
    {133, 140},  // F11, F12 and their Shift, Ctrl and Alt forms
};

constexpr std::array<bool, 256> MakeReportedTable() {
  std::array<bool, 256> table{};
  for (const ScanRange range : kReportedScanCodes) {
    for (int code = range.first; code <= range.last; ++code) {
      table[static_cast<std::size_t>(code)] = true;
    }
  }
  return table;
}

constexpr std::array<bool, 256> kReported = MakeReportedTable();

// A character the keyboard service hands over that stands for no key.
constexpr std::uint8_t kSwallowedCharacter = 253;

}  // namespace

bool IsReportedScanCode(std::uint8_t scan) {
  return kReported[scan];
}

KeyPoll::KeyPoll(Platform& platform, Lifetime& lifetime)
    : platform_(platform), lifetime_(lifetime) {}

ByteString KeyPoll::PollKey(std::source_location) {
  if (lifetime_.inputRedirected()) {
    const InputLook look = platform_.streams.ReadInputByte();
    switch (look.kind) {
      case InputLook::Kind::Byte:
        return ByteString(1, static_cast<char>(look.byte));
      case InputLook::Kind::Nothing:
        return {};  // a pipe whose writer has not written yet: no key
      case InputLook::Kind::End:
        break;
    }
    lifetime_.EndProgram();  // the input is over: a plain end, no report
  }
  // Ctrl+Break (0, 0) is no key: the next waiting key is looked at instead.
  while (const std::optional<PcKey> key = platform_.keyboard.TakeKey()) {
    if (key->character != 0) {
      if (key->character == kSwallowedCharacter) {
        return {};
      }
      return ByteString(1, static_cast<char>(key->character));
    }
    if (key->scan != 0) {
      if (!IsReportedScanCode(key->scan)) {
        return {};
      }
      return ByteString{'\0', static_cast<char>(key->scan)};
    }
  }
  return {};
}

}  // namespace velqua
