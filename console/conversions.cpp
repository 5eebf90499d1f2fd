#include "console/conversions.h"

#include <cmath>

namespace velqua {

namespace {

constexpr int kIllegalFunctionCall = 5;
constexpr int kOverflow = 6;

// Nearest integral value, ties to the even one, whatever rounding mode the
// floating-point environment is in. x - floor(x) is exact for every x whose
// magnitude the callers reach.
Real RoundHalfEven(Real x) {
  const Real below = std::floor(x);
  const Real fraction = x - below;
  if (fraction > 0.5L) {
    return below + 1;
  }
  if (fraction < 0.5L) {
    return below;
  }
  return std::fmod(below, 2.0L) == 0 ? below : below + 1;
}

}  // namespace

Conversions::Conversions(Lifetime& lifetime) : lifetime_(lifetime) {}

Real Conversions::FloorReal(Real x) {
  return std::floor(x);
}

std::int16_t Conversions::RoundToInt16(Real x, std::source_location where) {
  // Checked before rounding so that infinities and huge values never reach
  // the arithmetic; the exact bound is checked after it.
  if (std::isnan(x) || std::fabs(x) > 65536.0L) {
    lifetime_.RunError(kOverflow, where);
  }
  const Real rounded = RoundHalfEven(x);
  if (rounded < -32768.0L || rounded > 32767.0L) {
    lifetime_.RunError(kOverflow, where);
  }
  return static_cast<std::int16_t>(rounded);
}

void Conversions::AssignString(ByteString& target, ByteString&& source) {
  target = std::move(source);
}

void Conversions::AssignString(ByteString& target, ByteView source) {
  // A copy first: the source may view the target's own bytes.
  ByteString copy(source);
  target.swap(copy);
}

// Bytes compare as unsigned values: the character traits of char compare as
// unsigned char does.
Ordering Conversions::CompareStrings(ByteView a, ByteView b) {
  const int order = a.compare(b);
  if (order < 0) {
    return Ordering::Less;
  }
  return order == 0 ? Ordering::Equal : Ordering::Greater;
}

int Conversions::FirstCharCode(ByteView s, std::source_location where) {
  if (s.empty()) {
    lifetime_.RunError(kIllegalFunctionCall, where);
  }
  return static_cast<unsigned char>(s.front());
}

}  // namespace velqua
