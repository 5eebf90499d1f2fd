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

// Whether the text holds anything a terminal would obey: a C0 byte, DEL or
// a C1 control in UTF-8.
bool HasControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      return true;
    }
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        return true;
      }
    }
  }
  return false;
}

// Every text of one or two bytes, inside a longer one: what is shown holds
// no control and is valid UTF-8 (shown again, it stays the same).
TEST(VisibleText, NoTwoByteTextKeepsAControl) {
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second >= 0) {
        text += static_cast<char>(second);
      }
      const std::string shown = VisibleText("a" + text + "\xe2\x82");
      ASSERT_FALSE(HasControl(shown)) << "bytes " << first << " " << second;
      ASSERT_EQ(VisibleText(shown), shown) << "bytes " << first << " " << second;
    }
  }
}

}  // namespace
}  // namespace velqua
