// The screen image loader against any file: whatever the header says and
// however much data follows, the loader changes exactly the cells that the
// bytes read land on, raises 54 when the header or the data are short,
// closes the file, and touches nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "platform/simulated/simulated_machine.h"
#include "show/show.h"

namespace {

using velqua::CellGrid;

constexpr std::uint32_t kScreenStart = 0xB8000;
constexpr std::uint32_t kScreenBytes = 4000;
constexpr std::size_t kHeaderBytes = 7;

std::uint32_t Word(const std::uint8_t* data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at] | (data[at + 1] << 8));
}

// What the cells must hold after loading the file over the given cells, and
// the error code the load raises (0: none).
int Expected(const std::uint8_t* data, std::size_t size, CellGrid& cells) {
  if (size < kHeaderBytes) {
    return 54;
  }
  const std::uint32_t address = Word(data, 1) * 16 + Word(data, 3);
  const std::size_t length = Word(data, 5);
  const std::size_t count = std::min(length, size - kHeaderBytes);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    if (at < kScreenStart || at >= kScreenStart + kScreenBytes) {
      continue;
    }
    const std::uint32_t k = at - kScreenStart;
    auto& cell = cells[k / 2];
    (k % 2 == 0 ? cell.character : cell.attribute) = data[kHeaderBytes + i];
  }
  return count < length ? 54 : 0;
}

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velqua::SimulatedMachine machine;
  machine.files.entries[std::string(velqua::kPictureFileName)].bytes.assign(
      reinterpret_cast<const char*>(data), size);
  machine.streams.outputIsConsole = false;  // a report then needs no key
  velqua::Platform platform = machine.MakePlatform();
  velqua::Console console(platform);
  console.lifetime.SetPromptPauseMilliseconds(0);

  CellGrid before{};
  velqua::CellPosition cursor;
  std::uint8_t attribute = 0;
  CellGrid after{};
  console.lifetime.StartProgram([&] {
    before = console.screen.Cells();
    cursor = console.screen.Cursor();
    attribute = console.screen.Attribute();
    try {
      console.image.LoadScreenImage(velqua::kPictureFileName);
    } catch (...) {
      after = console.screen.Cells();
      throw;
    }
    after = console.screen.Cells();
    Check(console.screen.Cursor() == cursor && console.screen.Attribute() == attribute);
  });

  CellGrid expected = before;
  const int error = Expected(data, size, expected);
  Check(console.lifetime.pendingError().value_or(0) == error);
  Check(after == expected);
  Check(machine.display.shown == after);
  Check(machine.files.openFiles == 0);
  return 0;
}
