/*
 * Runs VisibleText over a table of byte strings: controls must come out in caret or ^[ notation,
 * malformed UTF-8 as replacement characters, and other valid text unchanged.
 */
#include "console/visible_text.h"

#include <gtest/gtest.h>

namespace velqua {
namespace {

TEST(VisibleText, NothingThatReachesTheTerminalIsAControl) {
  struct Case {
    const char* name;
    std::string_view in;
    std::string_view out;
  };
  using namespace std::string_view_literals;
  // EF BF BD is U+FFFD, expected once per bad byte, so the three-byte surrogate gives three.
  // Literals are split before "2J" because a hex escape would take in the 2 as another digit. The
  // NUL case needs the sv suffix, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"plain text", "soft reals", "soft reals"},
      {"title and alternate screen", "\x1b]0;INJECTED\x07\x1b[?1049h", "^[]0;INJECTED^G^[[?1049h"},
      {"line ends and tab", "a\r\nb\tc", "a^M^Jb^Ic"},
      {"NUL inside", "a\0b"sv, "a^@b"},
      {"DEL", "\x7f", "^?"},
      {"C1 CSI and ST as UTF-8",
       "\xc2\x9b"
       "2J\xc2\x9c",
       "^[[2J^[\\"},
      {"C1 NEL", "\xc2\x85", "^[E"},
      {"a lone 8-bit CSI byte",
       "\x9b"
       "2J",
       "\xEF\xBF\xBD"
       "2J"},
      {"an overlong ESC", "\xc0\x9b", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut short at the end", "ok\xe2\x82", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"valid text of every length", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5",
       "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
      {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleText(c.in), c.out) << c.name;
  }
}

}  // namespace
}  // namespace velqua
