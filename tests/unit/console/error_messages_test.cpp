/*
 * Compares the two text lookups with fixed strings: ErrorText by error code and MessageText by
 * message number. Both are called directly, without a console rig.
 */
#include "console/error_messages.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace velqua {
namespace {

// The texts are shown exactly as they stand.
TEST(ErrorMessages, EveryCodeHasATextOrTheUnprintableOne) {
  // Codes 8 and 255 stand for those without a text of their own: the lookup must fall back to the
  // unprintable text instead of failing or returning nothing.
  const std::pair<int, std::string_view> codes[] = {
      {5, "Illegal function call"},   {6, "Overflow"},
      {7, "Out of memory"},           {13, "Type mismatch"},
      {14, "Out of string space"},    {53, "File not found"},
      {54, "Bad file mode"},          {57, "Device I/O error"},
      {68, "Device unavailable"},     {70, "Permission denied"},
      {71, "Disk not ready"},         {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"},
      {8, "Unprintable error"},       {255, "Unprintable error"},
  };
  for (const auto& [code, text] : codes) {
    EXPECT_EQ(ErrorText(code), text) << code;
  }
  EXPECT_EQ(MessageText(0x9801), "Requires DOS 2.10 or later");
  EXPECT_EQ(MessageText(kMessageStartupOutOfMemory), "Out of memory");
  EXPECT_EQ(MessageText(kMessageHitAnyKey), "Hit any key to return to system");
}

}  // namespace
}  // namespace velqua
