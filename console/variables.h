// The program's own variables as a music string's "X" and "=" reach them:
// a reference of three bytes, a type code and a 16-bit address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/byte_string.h"

namespace velqua {

// Type codes: below 3 a 16-bit integer, 3 a string, 4 a single, 5-8 a double.
using VariableValue = std::variant<std::int16_t, ByteString, float, double>;

class VariableRegistry {
 public:
  // Registers a variable and returns the three-byte reference to it.
  ByteString Add(VariableValue value);
  // The variable at an address, or nothing.
  const VariableValue* Find(std::uint16_t address) const;

 private:
  std::vector<VariableValue> variables_;
};

}  // namespace velqua
