// The message texts of the run-time error report and the key prompt.
#pragma once

#include <cstdint>
#include <string_view>

namespace velqua {

// Entry numbers: group 10h holds the errors with a code (low byte), 80h the
// fixed pieces of the report and the prompt, 98h the start-up errors.
struct MessageEntry {
  std::uint16_t number;
  std::string_view text;
};

inline constexpr MessageEntry kErrorMessages[] = {
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1035, "File not found"},
    {0x1036, "Bad file mode"},
    {0x1039, "Device I/O error"},
    {0x1044, "Device unavailable"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {0x10FF, "Unprintable error"},
    {0x8001, " in "},
    {0x8002, "module "},
    {0x8003, " at address "},
    {0x8004, "Hit any key to return to system"},
    {0x9801, "Requires DOS 2.10 or later"},
    {0x9802, "Out of memory"},
};

inline constexpr std::uint16_t kMessageIn = 0x8001;
inline constexpr std::uint16_t kMessageModule = 0x8002;
inline constexpr std::uint16_t kMessageAtAddress = 0x8003;
inline constexpr std::uint16_t kMessageHitAnyKey = 0x8004;
inline constexpr std::uint16_t kMessageStartupOutOfMemory = 0x9802;

// The text of an entry; entry 10FFh for an error code without a text.
std::string_view MessageText(std::uint16_t number);
std::string_view ErrorText(int code);

}  // namespace velqua
