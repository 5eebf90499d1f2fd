/*
 * Gives each registered value an address computed from its place in the vector and turns such an
 * address back into the value. No address is stored, so entries must stay in the order they were
 * added.
 */
#include "console/variables.h"

#include <stdexcept>

namespace velqua {

namespace {

constexpr std::uint8_t TypeCodeOf(VariableKind kind) {
  switch (kind) {
    case VariableKind::Integer:
      return kIntegerTypeCode;
    case VariableKind::String:
      return kStringTypeCode;
    case VariableKind::Single:
      return kSingleTypeCode;
    case VariableKind::Double:
      return kDoubleTypeCode;
  }
  return kIntegerTypeCode;
}

}  // namespace

VariableKind KindOf(const VariableValue& value) {
  // Indexed by the variant's alternative, so the order here must follow VariableValue: index 1 is
  // ByteString, hence String.
  static constexpr VariableKind kKinds[] = {VariableKind::Integer, VariableKind::String,
                                            VariableKind::Single, VariableKind::Double};
  return kKinds[value.index()];
}

ByteString VariableRegistry::Add(VariableValue value) {
  // Room for 65280 / 8 = 8160 variables, the last at FFF8h; one more would wrap the 16-bit
  // address.
  if (variables_.size() >= (0x10000u - kFirstAddress) / kSpacing) {
    throw std::length_error("no address left for another variable");
  }
  const auto address = static_cast<std::uint16_t>(kFirstAddress + variables_.size() * kSpacing);
  const std::uint8_t code = TypeCodeOf(KindOf(value));
  variables_.push_back(std::move(value));
  ByteString reference;
  reference += static_cast<char>(code);
  reference += static_cast<char>(address & 0xFF);
  reference += static_cast<char>(address >> 8);
  return reference;
}

const VariableValue* VariableRegistry::Find(std::uint16_t address) const {
  // An address inside a slot, such as 0104h, names no variable.
  if (address < kFirstAddress || (address - kFirstAddress) % kSpacing != 0) {
    return nullptr;
  }
  const auto index = static_cast<std::size_t>((address - kFirstAddress) / kSpacing);
  // The pointer goes into the vector, so a later Add may invalidate it.
  return index < variables_.size() ? &variables_[index] : nullptr;
}

}  // namespace velqua
