// The music string reader with "X" and "=" references to variables that the
// input itself defines. Input: a count byte, then that many variables, then
// the string to play. A variable is a kind byte (mod 4: 16-bit integer,
// string, single, double) and its value: 2, 4 or 8 bytes little-endian, or
// a length byte and that many bytes. In strings the pair FF n stands for the
// reference to variable n (of those defined so far), so that nesting and
// type mistakes are easy to reach; raw references still pass as they are.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/fuzz/music_fuzz_run.h"

namespace {

using velqua::ByteString;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <typename T>
  T Number() {
    unsigned char bytes[sizeof(T)] = {};
    for (auto& b : bytes) {
      b = Byte();
    }
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  ByteString Bytes(std::size_t count) {
    count = std::min(count, size_ - at_);
    ByteString text(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return text;
  }
  ByteString Rest() { return Bytes(size_ - at_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

ByteString Substitute(const ByteString& text, const std::vector<ByteString>& references) {
  ByteString out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto n = i + 1 < text.size() ? static_cast<std::uint8_t>(text[i + 1]) : 0xFFu;
    if (static_cast<std::uint8_t>(text[i]) == 0xFF && n < references.size()) {
      out += references[n];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  velqua::fuzz::RunPlayMusic([&](velqua::VariableRegistry& variables) {
    std::vector<ByteString> references;
    const int count = input.Byte() % 8;
    for (int v = 0; v < count; ++v) {
      switch (input.Byte() % 4) {
        case 0:
          references.push_back(variables.Add(input.Number<std::int16_t>()));
          break;
        case 1:
          references.push_back(variables.Add(Substitute(input.Bytes(input.Byte()), references)));
          break;
        case 2:
          references.push_back(variables.Add(input.Number<float>()));
          break;
        default:
          references.push_back(variables.Add(input.Number<double>()));
          break;
      }
    }
    return Substitute(input.Rest(), references);
  });
  return 0;
}
