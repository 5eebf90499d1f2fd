// The options of the show commands.
#include "kit/cli/show_options.h"

#include <gtest/gtest.h>

#include "kit/kit_error.h"

namespace velqua {
namespace {

// Like the show, a missing VELQUA.SCR is explained: where it was looked
// for, how to give another, and the installed picture when there is one.
TEST(ShowOptions, AMissingPictureNamesTheInstalledOne) {
  const struct {
    std::optional<std::string> installed;
    std::string text;
  } cases[] = {
      {std::nullopt, "VELQUA.SCR: no picture in /tmp/x; give one with --picture P"},
      {"/usr/share/velqua/VELQUA.SCR",
       "VELQUA.SCR: no picture in /tmp/x; give one with --picture P (the show's own picture is "
       "/usr/share/velqua/VELQUA.SCR)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MissingPictureText("/tmp/x", c.installed), c.text);
  }
}

TEST(ShowOptions, TimesOfDay) {
  // Seconds and hundredths may be left out and then count as 0. The digits after the point are a
  // plain number of hundredths: "31.4" gives 4, not 40.
  const struct {
    const char* text;
    TimeOfDay time;
  } good[] = {{"21:30:00.00", {21, 30, 0, 0}}, {"07:05:31.42", {7, 5, 31, 42}},
              {"7:05:31.4", {7, 5, 31, 4}},    {"23:59:59.99", {23, 59, 59, 99}},
              {"00:00", {0, 0, 0, 0}},         {"12:34:56", {12, 34, 56, 0}}};
  for (const auto& c : good) {
    const TimeOfDay time = ReadTimeOfDay(c.text);
    // Compared as vectors so that a failure prints all four numbers.
    EXPECT_EQ(std::vector<int>({time.hours, time.minutes, time.seconds, time.hundredths}),
              std::vector<int>({c.time.hours, c.time.minutes, c.time.seconds, c.time.hundredths}))
        << c.text;
  }
  // Among these are the first value past each range (24 hours, 60 minutes, 60 seconds), a fraction
  // of three digits, separators with no digits after them, signs and stray characters.
  for (const char* bad :
       {"", "21", "24:00", "12:60", "12:00:60", "12:00:00.100", "12:00:", "12:00:00.", "12::00",
        "-1:00", "+1:00", "12:00:00:00", "1 2:00", "12:00x", "noon"}) {
    EXPECT_THROW(ReadTimeOfDay(bad), UsageError) << bad;
  }
}

TEST(ShowOptions, NumbersInTheirRange) {
  CommandArguments arguments;
  // With no --scale in the options the last argument is returned; 1 and 8 are the smallest and
  // largest values accepted.
  EXPECT_EQ(NumberOption(arguments, "--scale", 1, 8, 1), 1) << "the default";
  // 4294967298 is 2^32 + 2: cut to 32 bits it would be 2 and pass as in range. The longer number
  // does not fit in 64 bits either.
  const struct {
    const char* text;
    bool good;
  } cases[] = {{"1", true},   {"8", true}, {"0", false},          {"9", false},
               {"2x", false}, {"", false}, {"4294967298", false}, {"99999999999999999999", false}};
  for (const auto& c : cases) {
    arguments.options["--scale"] = c.text;
    if (c.good) {
      EXPECT_EQ(NumberOption(arguments, "--scale", 1, 8, 1), std::stoi(c.text));
    } else {
      EXPECT_THROW(NumberOption(arguments, "--scale", 1, 8, 1), UsageError) << c.text;
    }
  }
}

}  // namespace
}  // namespace velqua
