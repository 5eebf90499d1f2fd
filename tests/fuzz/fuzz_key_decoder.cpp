// The terminal key decoder on any bytes. Input: an options byte (bit 0
// UTF-8, bit 1 a cursor report awaited), then chunks of a length byte and
// that many bytes. Fed chunk by chunk with no time passing, the decoder
// must give what it gives for all the bytes at once; and once the escape
// time has passed, nothing may be left pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  velqua::KeyDecoderOptions options;
  options.utf8 = (data[0] & 1) != 0;
  const bool awaiting = (data[0] & 2) != 0;

  std::vector<std::vector<std::uint8_t>> chunks;
  std::vector<std::uint8_t> all;
  for (std::size_t at = 1; at < size;) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    chunks.emplace_back(data + at + 1, data + at + 1 + length);
    all.insert(all.end(), data + at + 1, data + at + 1 + length);
    at += 1 + length;
  }

  velqua::KeyDecoder decoder(options);
  decoder.SetAwaitingCursorReport(awaiting);
  std::vector<velqua::DecodedInput> chunked;
  for (const auto& chunk : chunks) {
    decoder.Feed(chunk, 0);
    while (auto input = decoder.Next(0)) {
      chunked.push_back(*input);
    }
    Check(decoder.Empty() || decoder.Deadline().has_value());
  }
  const std::int64_t later = options.escapeNanoseconds + 1;
  while (auto input = decoder.Next(later)) {
    chunked.push_back(*input);
  }
  Check(decoder.Empty());

  for (const auto& input : chunked) {
    if (input.kind == velqua::DecodedInput::Kind::CursorReport) {
      // The values as the terminal sent them (0 included), capped; the text
      // screen clamps them into the screen.
      Check(awaiting && input.position.row >= 0 && input.position.row <= 100000 &&
            input.position.column >= 0 && input.position.column <= 100000);
    }
  }
  if (!awaiting) {
    Check(chunked == velqua::DecodeBuffer(all, options));
  }
  return 0;
}
