/*
 * Finds message texts by a linear scan of the table.
 */
#include "console/error_messages.h"

namespace velqua {

std::string_view MessageText(std::uint16_t number) {
  for (const auto& entry : kErrorMessages) {
    if (entry.number == number) {
      return entry.text;
    }
  }
  // The recursion ends because the table itself holds entry 10FFh.
  return MessageText(0x10FF);
}

std::string_view ErrorText(int code) {
  if (code < 1 || code > 255) {
    return MessageText(0x10FF);
  }
  return MessageText(static_cast<std::uint16_t>(0x1000 + code));
}

}  // namespace velqua
