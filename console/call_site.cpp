#include "console/call_site.h"

#include <string_view>

namespace velqua {

namespace {

// FNV-1a folded to 16 bits: a stable number for a procedure's name.
std::uint16_t Hash16(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace

CallSite CallSiteOf(const std::source_location& where) {
  // Segments above 1000h look like the code segments of a loaded program.
  const auto segment =
      static_cast<std::uint16_t>(0x1000u + (Hash16(where.function_name()) & 0x0FFFu));
  // Sixteen columns a line keep two calls on one line apart.
  const auto offset = static_cast<std::uint16_t>((where.line() << 4) | (where.column() & 0xFu));
  return {segment, offset};
}

}  // namespace velqua
