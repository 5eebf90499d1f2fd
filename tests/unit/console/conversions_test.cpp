/*
 * Checks the numeric and string conversions at the edges where a plain C++ conversion could
 * differ: ties, the ends of the 16-bit range, negative floors, bytes above 7Fh and embedded zeros.
 * Conversions that can fail are called through a ConsoleRig, whose Run turns the error into an
 * exit code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/unit/console/console_rig.h"

namespace velqua {
namespace {

using namespace std::string_literals;

TEST(Conversions, RoundToInt16RoundsTiesToEven) {
  struct Case {
    Real x;
    std::int16_t rounded;
  };
  const Case cases[] = {
      {2.5L, 2},           {3.5L, 4},           {-2.5L, -2},     {-3.5L, -4},
      {0.49999L, 0},       {-0.5L, 0},          {1.5000001L, 2}, {32767.4L, 32767},
      {-32768.4L, -32768}, {-32768.5L, -32768}, {80.0L, 80},     {-0.0L, 0},
  };
  ConsoleRig rig;
  for (const Case& c : cases) {
    EXPECT_EQ(rig.console.conversions.RoundToInt16(c.x), c.rounded) << static_cast<double>(c.x);
  }
}

TEST(Conversions, RoundToInt16OutsideTheRangeIsOverflow) {
  // The range applies to the rounded value: 32767.5 ties to the even 32768 and overflows, while
  // -32768.5 ties to -32768 and is accepted above.
  const Real cases[] = {32767.6L,
                        32767.5L,
                        -32768.6L,
                        1e30L,
                        std::numeric_limits<Real>::infinity(),
                        -std::numeric_limits<Real>::infinity(),
                        std::numeric_limits<Real>::quiet_NaN()};
  for (const Real x : cases) {
    // A new rig for each value, since the error ends the program that the rig runs.
    ConsoleRig rig;
    rig.machine.streams.outputIsConsole = false;
    EXPECT_EQ(rig.Run([&] { rig.console.conversions.RoundToInt16(x); }), 6)
        << static_cast<double>(x);
    EXPECT_NE(rig.machine.streams.output.find("\r\nOverflow in "), std::string::npos);
  }
}

TEST(Conversions, FloorRealRoundsDown) {
  EXPECT_EQ(Conversions::FloorReal(1.5L), 1.0L);
  EXPECT_EQ(Conversions::FloorReal(-1.5L), -2.0L);
  EXPECT_EQ(Conversions::FloorReal(80.0L), 80.0L);
  // Cutting off the fraction would give 0 here instead of -1.
  EXPECT_EQ(Conversions::FloorReal(-0.25L), -1.0L);
}

// The show's probe: a random value times the range plus 1, floored. The
// largest value the generator gives must stay on the screen.
TEST(Conversions, ProbeOfTheLargestRandomValueStaysInRange) {
  ConsoleRig rig;
  const float largest = 1.0f - 0x1p-24f;
  for (const int range : {24, 80}) {
    // For 80 the sum is about 80.999995 and floors to 80; a random value of 1.0 would give 81.
    const Real x = static_cast<Real>(largest) * range + 1;
    EXPECT_EQ(rig.console.conversions.RoundToInt16(Conversions::FloorReal(x)), range);
  }
  // The smallest random value, 0, gives the lower edge 1.
  EXPECT_EQ(rig.console.conversions.RoundToInt16(Conversions::FloorReal(0.0L * 80 + 1)), 1);
}

TEST(Conversions, CompareStringsComparesUnsignedBytes) {
  struct Case {
    std::string a, b;
    Ordering order;
  };
  // As signed bytes 80h would sort below 7Fh. The s suffix keeps embedded zeros, so a string of
  // one zero byte is longer than the empty one and compares greater.
  const Case cases[] = {
      {"", "", Ordering::Equal},           {"a", "", Ordering::Greater},
      {"", "a", Ordering::Less},           {"ab", "abc", Ordering::Less},
      {"b", "abc", Ordering::Greater},     {"\x80", "\x7F", Ordering::Greater},
      {"\0"s, "", Ordering::Greater},      {"\0\x3B"s, "\0\x3B"s, Ordering::Equal},
      {"\xFF", "\x01", Ordering::Greater},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Conversions::CompareStrings(c.a, c.b), c.order) << c.a << " vs " << c.b;
  }
}

TEST(Conversions, AssignStringTakesOverOrCopies) {
  ByteString target = "old";
  Conversions::AssignString(target, ByteString("\0\x48"s));
  EXPECT_EQ(target, "\0\x48"s);
  const ByteString constant = "constant";
  Conversions::AssignString(target, ByteView(constant));
  EXPECT_EQ(target, "constant");
  EXPECT_EQ(constant, "constant");
  // The source is a view of the target's own bytes from index 3 on, so they must not be lost
  // before they are copied.
  Conversions::AssignString(target, ByteView(target).substr(3));
  EXPECT_EQ(target, "stant") << "a source inside the target";
}

TEST(Conversions, FirstCharCode) {
  ConsoleRig rig;
  EXPECT_EQ(rig.console.conversions.FirstCharCode("<"), 60);
  EXPECT_EQ(rig.console.conversions.FirstCharCode(">"), 62);
  // The byte is read as unsigned: 255, not -1.
  EXPECT_EQ(rig.console.conversions.FirstCharCode("\xFFx"), 255);
  rig.machine.streams.outputIsConsole = false;
  // An empty string has no first byte, which is error 5 rather than a code of 0.
  EXPECT_EQ(rig.Run([&] { rig.console.conversions.FirstCharCode(""); }), 5);
  EXPECT_NE(rig.machine.streams.output.find("Illegal function call"), std::string::npos);
}

}  // namespace
}  // namespace velqua
