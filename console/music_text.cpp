#include "console/music_text.h"

namespace velqua {

namespace {

constexpr bool IsBlank(std::uint8_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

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

std::optional<std::uint8_t> MusicText::Peek() {
  while (SkipToNextByte()) {
    Level& level = levels_[static_cast<std::size_t>(depth_)];
    const auto c = static_cast<std::uint8_t>(level.text[level.next]);
    if (!IsBlank(c)) {
      return UpperCase(c);
    }
    level.next++;
  }
  return std::nullopt;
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
  SkipToNextByte();
  Level& level = levels_[static_cast<std::size_t>(depth_)];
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
