/*
 * Reads a console font from bytes in memory into glyph bitmaps and a map from code points to glyph
 * numbers. ReadPsfFont picks the version by its magic number; the version's reader then checks the
 * header, cuts out the glyphs and walks the Unicode table behind them. The glyphs have to come
 * first, because the table holds one entry per glyph in glyph order and its readers count by
 * font.glyphs. A failure at any step gives no font and a reason in `why`.
 */
#include "kit/raster/psf_font.h"

#include "kit/art/utf8_decoding.h"

namespace velqua {

namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1Sequence = 0xFFFE;
constexpr std::uint32_t kPsf2Magic = 0x864AB572;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2Sequence = 0xFE;

// Starts at the last byte, so that the first ends up lowest: 72 B5 4A 86 gives 0x864AB572. The
// caller makes sure that `count` bytes exist at `at`.
std::uint32_t Little(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; i--) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

bool TakeGlyphs(std::string_view bytes, std::size_t at, std::size_t count, std::size_t size,
                PsfFont& font) {
  // The start is tested first, as the subtraction would wrap if it lay past the end. Dividing the
  // remainder avoids a product of count and size that could overflow, but needs a size above 0,
  // which both callers establish before the call.
  if (bytes.size() < at || (bytes.size() - at) / size < count) {
    return false;
  }
  for (std::size_t i = 0; i < count; i++) {
    font.glyphs.emplace_back(bytes.substr(at + i * size, size));
  }
  return true;
}

// Only single code points name a glyph here; sequences (a letter with a
// combining mark) follow the sequence marker and are skipped.
bool ReadPsf2Table(std::string_view bytes, std::size_t at, PsfFont& font) {
  for (std::size_t glyph = 0; glyph < font.glyphs.size(); glyph++) {
    bool inSequence = false;
    for (;;) {
      if (at >= bytes.size()) {
        return false;
      }
      const auto byte = static_cast<std::uint8_t>(bytes[at]);
      // UTF-8 text has no byte FEh or FFh, so the markers can be told from characters before
      // anything is decoded.
      if (byte == kPsf2Separator || byte == kPsf2Sequence) {
        at++;
        if (byte == kPsf2Separator) {
          break;
        }
        inSequence = true;
        continue;
      }
      std::string_view rest = bytes.substr(at);
      const std::optional<char32_t> code = TakeCodePoint(rest);
      if (!code) {
        return false;  // a broken table
      }
      // What was taken from the front of `rest` gives the new position, since both views end at
      // the same byte.
      at = bytes.size() - rest.size();
      if (!inSequence) {
        // emplace leaves an existing entry alone, so a code point listed under glyphs 5 and 9
        // stays with 5.
        font.glyphOf.emplace(*code, glyph);
      }
    }
  }
  return true;
}

// The same walk as for version 2, but over 16-bit little-endian units in place of UTF-8, so the
// markers are whole words and no code point above FFFFh can occur.
bool ReadPsf1Table(std::string_view bytes, std::size_t at, PsfFont& font) {
  for (std::size_t glyph = 0; glyph < font.glyphs.size(); glyph++) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > bytes.size()) {
        return false;
      }
      const auto code = static_cast<std::uint16_t>(Little(bytes, at, 2));
      at += 2;
      if (code == kPsf1Separator) {
        break;
      }
      if (code == kPsf1Sequence) {
        inSequence = true;
      } else if (!inSequence) {
        font.glyphOf.emplace(code, glyph);
      }
    }
  }
  return true;
}

std::optional<PsfFont> ReadPsf1(std::string_view bytes, std::string& why) {
  // Bytes 2 and 3 exist because ReadPsfFont has asked for four. The width keeps its default of 8
  // pixels, one byte a row, so a glyph takes as many bytes as it has rows.
  const auto mode = static_cast<std::uint8_t>(bytes[2]);
  PsfFont font;
  font.heightPixels = static_cast<std::uint8_t>(bytes[3]);
  const std::size_t count = (mode & kPsf1Mode512) != 0 ? 512 : 256;
  if (font.heightPixels == 0 ||
      !TakeGlyphs(bytes, 4, count, static_cast<std::size_t>(font.heightPixels), font)) {
    why = "the glyphs are cut short";
    return std::nullopt;
  }
  if ((mode & kPsf1ModeHasTable) == 0 ||
      !ReadPsf1Table(bytes, 4 + count * static_cast<std::size_t>(font.heightPixels), font)) {
    why = "no whole Unicode table";
    return std::nullopt;
  }
  return font;
}

std::optional<PsfFont> ReadPsf2(std::string_view bytes, std::string& why) {
  if (bytes.size() < 32) {
    why = "the header is cut short";
    return std::nullopt;
  }
  const std::uint32_t headerBytes = Little(bytes, 8, 4);
  const std::uint32_t flags = Little(bytes, 12, 4);
  const std::uint32_t count = Little(bytes, 16, 4);
  const std::uint32_t glyphBytes = Little(bytes, 20, 4);
  PsfFont font;
  font.heightPixels = static_cast<int>(Little(bytes, 24, 4));
  font.widthPixels = static_cast<int>(Little(bytes, 28, 4));
  // Rows are padded to whole bytes: 8 pixels take 1 byte, 9 take 2.
  font.bytesPerRow = (font.widthPixels + 7) / 8;
  // The order matters: with both sides held to 1-64 the product is at most 8 x 64 = 512, and a
  // matching glyphBytes cannot be 0 when TakeGlyphs divides by it.
  if (font.heightPixels <= 0 || font.widthPixels <= 0 || font.heightPixels > 64 ||
      font.widthPixels > 64 ||
      glyphBytes != static_cast<std::uint32_t>(font.bytesPerRow * font.heightPixels) ||
      count > 65536 || !TakeGlyphs(bytes, headerBytes, count, glyphBytes, font)) {
    why = "the glyphs are cut short or have no sound size";
    return std::nullopt;
  }
  if ((flags & kPsf2HasTable) == 0 ||
      !ReadPsf2Table(bytes, std::size_t{headerBytes} + std::size_t{count} * glyphBytes, font)) {
    why = "no whole Unicode table";
    return std::nullopt;
  }
  return font;
}

}  // namespace

std::optional<PsfFont> ReadPsfFont(std::string_view bytes, std::string& why) {
  if (bytes.size() >= 4 && static_cast<std::uint8_t>(bytes[0]) == kPsf1Magic[0] &&
      static_cast<std::uint8_t>(bytes[1]) == kPsf1Magic[1]) {
    return ReadPsf1(bytes, why);
  }
  if (bytes.size() >= 4 && Little(bytes, 0, 4) == kPsf2Magic) {
    return ReadPsf2(bytes, why);
  }
  why = "not a PSF font";
  return std::nullopt;
}

}  // namespace velqua
