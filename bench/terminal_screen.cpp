/*
 * Wraps a libvterm terminal of 25 rows by 80 columns: Feed parses output into it and collects its
 * replies, and CharAt reads the resulting cells.
 */
#include "bench/terminal_screen.h"

#include <vterm.h>

namespace velqua::bench {

TerminalScreen::TerminalScreen() : term_(vterm_new(25, 80)), screen_(nullptr) {
  vterm_set_utf8(term_, 1);
  screen_ = vterm_obtain_screen(term_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() {
  vterm_free(term_);
}

std::string TerminalScreen::Feed(const std::string& bytes) {
  vterm_input_write(term_, bytes.data(), bytes.size());
  std::string replies;
  char buffer[256];
  // Replies may exceed the buffer, so it reads until libvterm has none left.
  while (const std::size_t count = vterm_output_read(term_, buffer, sizeof buffer)) {
    replies.append(buffer, count);
  }
  return replies;
}

std::uint32_t TerminalScreen::CharAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  return cell.chars[0];
}

}  // namespace velqua::bench
