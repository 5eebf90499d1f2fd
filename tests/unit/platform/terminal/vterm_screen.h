// A terminal emulator (libvterm) that test output is fed to and read back
// from: the characters, colours and cursor a person would see.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string_view>

namespace velqua::testing {

// One cell copied out in plain values. The colour index tells how to read the rest: 0 and up is a
// palette entry, -1 the default, -2 a direct colour held in the Rgb field, which otherwise stays
// 0.
struct SeenCell {
  char32_t character = 0;  // 0: never written
  int foreground = -1;     // palette index, or -1: the terminal's default
  int background = -1;
  bool bold = false;
  bool blink = false;
  std::uint32_t foregroundRgb = 0;  // when the colour came as 38;2
  std::uint32_t backgroundRgb = 0;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    // libvterm keeps the pointers to callbacks_ and to this object, so the object must stay where
    // it is; the deleted copies also keep vterm_ from being freed twice.
    callbacks_.settermprop = &VtermScreen::SetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // The reset comes after the callbacks are set, so what it reports about the cursor arrives in
    // cursorVisible_.
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vterm_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }
  void Resize(int rows, int columns) { vterm_set_size(vterm_, rows, columns); }

  // 1-based, as the program counts.
  SeenCell At(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    SeenCell seen;
    // Only the first code point is kept; combining marks in the later entries of chars are
    // dropped.
    seen.character = cell.chars[0];
    seen.bold = cell.attrs.bold;
    seen.blink = cell.attrs.blink;
    Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), seen.foreground, seen.foregroundRgb);
    Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), seen.background, seen.backgroundRgb);
    return seen;
  }

  // 1-based.
  int CursorRow() const { return Cursor().row + 1; }
  int CursorColumn() const { return Cursor().col + 1; }
  bool CursorVisible() const { return cursorVisible_; }

 private:
  static void Colour(const VTermColor& colour, bool isDefault, int& index, std::uint32_t& rgb) {
    // Tested first because a default colour also carries an indexed or RGB type.
    if (isDefault) {
      index = -1;
    } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
      index = colour.indexed.idx;
    } else {
      // -2 tells this from both the default and a palette entry. 38;2;255;128;0 gives 0xFF8000.
      index = -2;
      rgb = (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) |
            colour.rgb.blue;
    }
  }

  VTermPos Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position;
  }

  static int SetTermProp(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) {
      static_cast<VtermScreen*>(user)->cursorVisible_ = value->boolean != 0;
    }
    return 1;
  }

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
};

}  // namespace velqua::testing
