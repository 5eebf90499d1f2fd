// The program's own variables as a music string's "X" and "=" reach them:
// a reference of three bytes, a type code and a 16-bit address.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "console/byte_string.h"

namespace velqua {

// Type codes: below 3 a 16-bit integer, 3 a string, 4 a single, 5-8 a double.
using VariableValue = std::variant<std::int16_t, ByteString, float, double>;

enum class VariableKind { Integer, String, Single, Double };

inline constexpr std::uint8_t kIntegerTypeCode = 2;
inline constexpr std::uint8_t kStringTypeCode = 3;
inline constexpr std::uint8_t kSingleTypeCode = 4;
inline constexpr std::uint8_t kDoubleTypeCode = 8;

// The kind a type code names; codes of 9 and more name none.
constexpr VariableKind KindOfTypeCode(std::uint8_t code) {
  if (code < kStringTypeCode) {
    return VariableKind::Integer;
  }
  if (code == kStringTypeCode) {
    return VariableKind::String;
  }
  return code == kSingleTypeCode ? VariableKind::Single : VariableKind::Double;
}

VariableKind KindOf(const VariableValue& value);

class VariableRegistry {
 public:
  // Registers a variable and returns the three-byte reference to it: its
  // type code, then its address, low byte first.
  ByteString Add(VariableValue value);
  // The variable at an address, or nothing.
  const VariableValue* Find(std::uint16_t address) const;

 private:
  // Addresses are where the variables would lie in a data segment: from
  // 0100h upwards, 8 bytes apart (room for the widest value).
  static constexpr std::uint16_t kFirstAddress = 0x0100;
  static constexpr std::uint16_t kSpacing = 8;

  std::vector<VariableValue> variables_;
};

}  // namespace velqua
