/*
 * Turns the bytes of an XBin file into a CellArt of screen cells. ReadXBin has ReadLayout check
 * the header and step over the palette and font, which leaves the offset where the image begins
 * and a table of PC colours. A mapping function built from that table and the flags then turns the
 * art's attributes into screen attributes, while Expand or LayCells lays the cells. Errors in the
 * header, palette or font throw; image data that ends early in a compressed file just ends the
 * laying.
 */
#include "kit/art/xbin_reader.h"

#include <array>
#include <string>
#include <vector>

#include "kit/art/pc_palette.h"
#include "kit/art/sauce_record.h"
#include "kit/kit_error.h"

namespace velqua {

namespace {

constexpr std::size_t kHeaderBytes = 11;
constexpr std::size_t kPaletteBytes = 48;
constexpr std::uint8_t kHasPalette = 1, kHasFont = 2, kCompressed = 4, kIceColours = 8,
                       kFont512 = 16;

// Reads a little-endian 16-bit number, so bytes 50h 00h give 80. Both bytes have to lie inside the
// view: ReadLayout checks the file's size before it calls this.
std::uint16_t Word(ByteView bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// The PC colour each of the art's 16 colours comes down to.
std::array<int, 16> MapPalette(ByteView palette) {
  std::array<int, 16> pc{};
  for (std::size_t i = 0; i < pc.size(); i++) {
    // 6-bit levels, as the VGA's DAC takes them.
    auto level = [&](std::size_t k) {
      // Masking with 63 drops the two high bits, and the scaling takes 0 to 0, 32 to 129 and 63 to
      // 255, so the result fits a byte.
      return static_cast<std::uint8_t>((static_cast<std::uint8_t>(palette[3 * i + k]) & 63) * 255 /
                                       63);
    };
    pc[i] = NearestPcColour({level(0), level(1), level(2)});
  }
  return pc;
}

// The runs of a compressed image: a count byte (top two bits the kind, the
// rest the run's length less one), then: kind 0 the pairs, kind 1 one
// character and an attribute each, kind 2 one attribute and a character
// each, kind 3 one pair repeated. Laid as they come; stops where the data
// or the cells end.
void Expand(ByteView data, CellLayer& layer) {
  std::size_t i = 0;
  auto take = [&](std::uint8_t& byte) {
    if (i >= data.size()) {
      return false;
    }
    byte = static_cast<std::uint8_t>(data[i++]);
    return true;
  };
  while (i < data.size()) {
    const auto head = static_cast<std::uint8_t>(data[i++]);
    const int kind = head >> 6;
    // The length is stored less one, so a run has 1 to 64 cells: head 42h is kind 1 with 3 cells,
    // followed by one character and three attributes.
    const std::size_t count = (head & 63u) + 1;
    std::uint8_t character = 0, attribute = 0;
    // The bytes a run shares are read once here, the character before the attribute, and the loop
    // below reads those that change from cell to cell. Swapping the two checks would misread kind
    // 3.
    if ((kind == 1 || kind == 3) && !take(character)) {
      return;
    }
    if ((kind == 2 || kind == 3) && !take(attribute)) {
      return;
    }
    if (kind == 3) {
      if (!layer.Add(character, attribute, count)) {
        return;
      }
      continue;
    }
    for (std::size_t k = 0; k < count; k++) {
      if ((kind == 0 || kind == 2) && !take(character)) {
        return;
      }
      if ((kind == 0 || kind == 1) && !take(attribute)) {
        return;
      }
      if (!layer.Add(character, attribute)) {
        return;
      }
    }
  }
}

struct Layout {
  int width = 0, height = 0;
  std::uint8_t flags = 0;
  std::array<int, 16> colours{};  // the PC colour of each of the art's
  std::size_t imageStart = 0;
  std::vector<std::string> notes;
};

Layout ReadLayout(const std::string& name, ByteView file) {
  if (!file.starts_with(kXBinId)) {
    throw KitFailure(name + ": not an XBin file: it does not begin with \"XBIN\" and 1Ah");
  }
  const std::string cut = name + ": the XBin file is cut short in its ";
  // The identifier was tested first, so a file of 5 to 10 bytes that begins rightly is reported as
  // cut short, not as another format.
  if (file.size() < kHeaderBytes) {
    throw KitFailure(cut + "header");
  }
  Layout layout{
      Word(file, 5), Word(file, 7), static_cast<std::uint8_t>(file[10]), {}, kHeaderBytes, {}};
  if (layout.width == 0 || layout.height == 0) {
    throw KitFailure(name + ": the XBin file holds no cells (" + std::to_string(layout.width) +
                     " x " + std::to_string(layout.height) + ")");
  }
  for (std::size_t i = 0; i < layout.colours.size(); i++) {
    layout.colours[i] = static_cast<int>(i);
  }
  // A reference, so that stepping over the palette and then the font moves imageStart itself. The
  // order of the two blocks matters, as they follow one another in the file.
  std::size_t& at = layout.imageStart;
  if ((layout.flags & kHasPalette) != 0) {
    if (file.size() < at + kPaletteBytes) {
      throw KitFailure(cut + "palette");
    }
    // The table still maps each colour to itself here. Comparing with it later keeps the note away
    // when the palette changes no colour number.
    const std::array<int, 16> standard = layout.colours;
    layout.colours = MapPalette(file.substr(at, kPaletteBytes));
    at += kPaletteBytes;
    if (layout.colours != standard) {
      layout.notes.push_back("its palette is brought down to the nearest PC colours");
    }
  }
  if ((layout.flags & kHasFont) != 0) {
    const std::size_t characters = (layout.flags & kFont512) != 0 ? 512 : 256;
    // Byte 9 is the height of a character in bytes: 16 with 256 characters steps over 4096 bytes.
    const std::size_t fontBytes = static_cast<std::uint8_t>(file[9]) * characters;
    if (file.size() < at + fontBytes) {
      throw KitFailure(cut + "font");
    }
    at += fontBytes;
    layout.notes.push_back("its font of " + std::to_string(characters) +
                           " characters is not used: the show draws the PC's own");
  }
  if ((layout.flags & kFont512) != 0) {
    layout.notes.push_back(
        "with 512 characters, attribute bit 3 picks the font: the "
        "foregrounds keep 8 colours");
  }
  return layout;
}

}  // namespace

CellArt ReadXBin(const std::string& name, ByteView file) {
  const Layout layout = ReadLayout(name, file);
  ByteView data = file.substr(layout.imageStart);
  // Cuts the SAUCE record off the image data, so that it is not laid as cells. The comparison also
  // keeps the unsigned subtraction from wrapping.
  if (const auto sauce = FindSauce(file); sauce && sauce->start >= layout.imageStart) {
    data = file.substr(layout.imageStart, sauce->start - layout.imageStart);
  }
  const bool ice = (layout.flags & kIceColours) != 0;
  const bool font512 = (layout.flags & kFont512) != 0;
  // With unchanged colours, 9Eh gives 9Eh either way: under iCE colours as background 9 with
  // bright set, otherwise as background 1 blinking. A palette can also bring a background below 8
  // to a bright colour, which sets bit 7 without iCE colours.
  const AttributeMap map = [&](std::uint8_t attribute) {
    const int foreground = layout.colours[static_cast<std::size_t>(attribute & (font512 ? 7 : 15))];
    const int background =
        layout.colours[static_cast<std::size_t>(ice ? attribute >> 4 : (attribute >> 4) & 7)];
    const bool bright = background >= 8;
    const bool blink = !ice && (attribute & 0x80) != 0;
    return ScreenAttribute{static_cast<std::uint8_t>(foreground | (background & 7) << 4 |
                                                     (bright || blink ? 0x80 : 0)),
                           bright};
  };
  CellArt art;
  if ((layout.flags & kCompressed) != 0) {
    CellLayer layer(layout.width, layout.height, map);
    Expand(data, layer);
    art = layer.Finish();
  } else {
    art = LayCells(data, layout.width, layout.height, map);
  }
  art.warnings.insert(art.warnings.begin(), layout.notes.begin(), layout.notes.end());
  return art;
}

}  // namespace velqua
