// The music string reader on any string, with no variables to refer to.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/music_fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velqua::fuzz::RunPlayMusic([&](velqua::VariableRegistry&) {
    return velqua::ByteString(reinterpret_cast<const char*>(data), size);
  });
  return 0;
}
