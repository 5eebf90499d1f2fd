/*
 * Keeps the strings being read on a stack, with levels_[depth_] the current one. SkipBlanks finds
 * the next significant byte for both Peek and TakeRaw, dropping used-up levels on its way, and
 * Take and Next go through Peek. consumed_ copies the place in levels_[0] alone, so it stands
 * still while a substring is read.
 */
#include "console/music_text.h"

namespace velqua {

namespace {

constexpr bool IsBlank(std::uint8_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// A used-up level is dropped only when a later byte is sought, so depth() counts it until then.
bool MusicText::SkipToNextByte() {
  while (levels_[static_cast<std::size_t>(depth_)].next >=
         levels_[static_cast<std::size_t>(depth_)].text.size()) {
    if (depth_ == 0) {
      return false;
    }
    depth_--;
  }
  return true;
}

bool MusicText::SkipBlanks() {
  while (SkipToNextByte()) {
    Level& level = levels_[static_cast<std::size_t>(depth_)];
    if (!IsBlank(static_cast<std::uint8_t>(level.text[level.next]))) {
      return true;
    }
    level.next++;
  }
  return false;
}

std::optional<std::uint8_t> MusicText::Peek() {
  if (!SkipBlanks()) {
    return std::nullopt;
  }
  const Level& level = levels_[static_cast<std::size_t>(depth_)];
  return UpperCase(static_cast<std::uint8_t>(level.text[level.next]));
}

void MusicText::Take() {
  if (Peek()) {
    levels_[static_cast<std::size_t>(depth_)].next++;
    consumed_ = levels_[0].next;
  }
}

std::optional<std::uint8_t> MusicText::Next() {
  const auto c = Peek();
  if (c) {
    Take();
  }
  return c;
}

bool MusicText::TakeRaw(std::uint8_t* bytes, std::size_t count) {
  // Blanks before the reference are skipped like any others; a blank or a
  // tab would not be a valid type code anyway.
  SkipBlanks();
  Level& level = levels_[static_cast<std::size_t>(depth_)];
  // The bytes must come from one level: with 2 left and 3 asked for, the read fails instead of
  // going on below.
  if (level.text.size() - level.next < count) {
    level.next = level.text.size();
    consumed_ = levels_[0].next;
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<std::uint8_t>(level.text[level.next++]);
  }
  consumed_ = levels_[0].next;
  return true;
}

bool MusicText::PushSubstring(ByteView text) {
  if (depth_ >= kMaxSubstringDepth) {
    return false;
  }
  depth_++;
  levels_[static_cast<std::size_t>(depth_)] = {text, 0};
  return true;
}

}  // namespace velqua
