// What a terminal of 80 x 25 shows after the bytes received so far, through
// libvterm, which also answers the program's queries (the cursor position
// report) as a terminal would.
#pragma once

#include <cstdint>
#include <string>

struct VTerm;
struct VTermScreen;

namespace velqua::bench {

class TerminalScreen {
 public:
  TerminalScreen();
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Feeds the bytes and returns the terminal's replies to send back.
  std::string Feed(const std::string& bytes);
  // The first code point of the cell (0-based); 0 for an empty cell.
  std::uint32_t CharAt(int row, int column) const;

 private:
  VTerm* term_;
  VTermScreen* screen_;
};

}  // namespace velqua::bench
