// The show on a fresh simulated machine, with pictures made in the test and
// the probes the random generator gives for a time of day.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/simulated/simulated_machine.h"
#include "show/show.h"

namespace velqua {

// A screen image file: header, then the data.
inline std::string ScreenFile(std::uint16_t segment, std::uint16_t offset, std::uint16_t length,
                              const std::string& data, std::uint8_t kind = 0xFD) {
  std::string file(1, static_cast<char>(kind));
  for (std::uint16_t word : {segment, offset, length}) {
    file += static_cast<char>(word & 0xFF);
    file += static_cast<char>(word >> 8);
  }
  return file + data;
}

// The 80 x 25 cells of a picture, blank grey on black unless set.
struct Picture {
  CellGrid cells{};

  Picture& Set(int row, int column, char character, std::uint8_t attribute = 0x07) {
    cells[static_cast<std::size_t>(CellIndex(row, column))] =
        Cell{static_cast<std::uint8_t>(character), attribute};
    return *this;
  }
  const Cell& At(int row, int column) const {
    return cells[static_cast<std::size_t>(CellIndex(row, column))];
  }
  std::string Data() const {
    std::string data;
    for (const Cell& cell : cells) {
      data += static_cast<char>(cell.character);
      data += static_cast<char>(cell.attribute);
    }
    return data;
  }
  std::string File() const { return ScreenFile(0xB800, 0, 4000, Data()); }
};

// A picture whose every cell differs, so that any misplaced byte shows.
inline Picture Patterned() {
  Picture picture;
  for (int i = 0; i < kScreenCells; ++i) {
    picture.cells[static_cast<std::size_t>(i)] =
        Cell{static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(1 + i % 0x7E)};
  }
  return picture;
}

inline const Cell& CellOf(const CellGrid& cells, int row, int column) {
  return cells[static_cast<std::size_t>(CellIndex(row, column))];
}

struct ShowRig {
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  Console console{platform};
  Show show{console};

  explicit ShowRig(const std::optional<std::string>& picture = std::nullopt) {
    if (picture) {
      machine.files.entries["VELQUA.SCR"].bytes = *picture;
    }
  }
  int Run() {
    return console.lifetime.StartProgram([this] { show.ShowLogo(); });
  }
};

// --- the probes, worked out from the generator's own rules --------------

inline float SecondsAt(std::int64_t hundredths) {
  return static_cast<float>(static_cast<long double>(hundredths) / 100.0L);
}

// The rows and columns of the first passes for a show whose seed is taken
// at the time of day, in hundredths since midnight.
inline std::vector<CellPosition> ProbesAt(std::int64_t hundredths, int passes) {
  const double seed = SecondsAt(hundredths);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  const auto high = static_cast<std::uint32_t>(bits >> 48);
  const auto next = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  std::uint32_t state = (0x050000u & 0xFFu) | ((high ^ next) << 8);
  auto draw = [&state](long double range) {
    state = (state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    const float value = static_cast<float>(state) / 16777216.0f;
    return static_cast<int>(std::floor(static_cast<long double>(value) * range + 1.0L));
  };
  std::vector<CellPosition> probes;
  for (int pass = 0; pass < passes; ++pass) {
    const int row = draw(24.0L);
    const int column = draw(80.0L);
    probes.push_back(CellPosition{row, column});
  }
  return probes;
}

// The first time of day from noon on whose first probe satisfies the test.
template <typename Test>
std::int64_t FirstTimeWhoseProbe(Test test) {
  for (std::int64_t hundredths = 12 * 360000;; ++hundredths) {
    if (test(ProbesAt(hundredths, 1).front())) {
      return hundredths;
    }
  }
}

}  // namespace velqua

namespace velqua {

// One cell as a frame of the display changed it.
struct CellChange {
  std::int64_t timeNanoseconds;
  int row;
  int column;
  Cell cell;
};

inline bool IsCleared(const CellGrid& cells) {
  for (const Cell& cell : cells) {
    if (cell != Cell{32, 0x07}) {
      return false;
    }
  }
  return true;
}

// The cells the display changed after it showed the picture, up to the
// shutdown's clearing of the screen.
inline std::vector<CellChange> ChangesBeforeClear(const SimulatedDisplay& display,
                                                  const CellGrid& picture) {
  std::vector<CellChange> changes;
  CellGrid previous = picture;
  for (const SimulatedDisplay::Frame& frame : display.frames) {
    if (IsCleared(frame.cells)) {
      break;
    }
    for (int i = 0; i < kScreenCells; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (frame.cells[at] != previous[at]) {
        changes.push_back({frame.timeNanoseconds, i / kScreenColumns + 1, i % kScreenColumns + 1,
                           frame.cells[at]});
      }
    }
    previous = frame.cells;
  }
  return changes;
}

// The time of the frame that cleared the screen.
inline std::optional<std::int64_t> ClearTime(const SimulatedDisplay& display) {
  for (const SimulatedDisplay::Frame& frame : display.frames) {
    if (IsCleared(frame.cells)) {
      return frame.timeNanoseconds;
    }
  }
  return std::nullopt;
}

// The cells where an animation began: a figure turned into a slash.
inline std::vector<CellPosition> AnimationStarts(const std::vector<CellChange>& changes,
                                                 const Picture& picture) {
  std::vector<CellPosition> starts;
  Picture now = picture;
  for (const CellChange& change : changes) {
    const std::uint8_t was = now.At(change.row, change.column).character;
    const bool slash = change.cell.character == '/' || change.cell.character == '\\';
    if (slash && (was == '<' || was == '>')) {
      starts.push_back({change.row, change.column});
    }
    now.cells[static_cast<std::size_t>(CellIndex(change.row, change.column))] = change.cell;
  }
  return starts;
}

}  // namespace velqua
