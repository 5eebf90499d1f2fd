// The conversions and string operations the show's flow applies. Reals are
// carried in long double, whose 64-bit mantissa is the intermediate
// precision on x86.
#pragma once

#include <cstdint>
#include <source_location>

#include "console/byte_string.h"
#include "console/lifetime.h"

namespace velqua {

using Real = long double;

enum class Ordering { Less, Equal, Greater };

class Conversions {
 public:
  explicit Conversions(Lifetime& lifetime);

  static Real FloorReal(Real x);
  std::int16_t RoundToInt16(Real x, std::source_location where = std::source_location::current());
  static void AssignString(ByteString& target, ByteString&& source);
  static void AssignString(ByteString& target, ByteView source);
  static Ordering CompareStrings(ByteView a, ByteView b);
  int FirstCharCode(ByteView s, std::source_location where = std::source_location::current());

 private:
  Lifetime& lifetime_;
};

}  // namespace velqua
