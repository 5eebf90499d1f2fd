// The show's background tune: eleven phrases of the music macro language,
// played at tempo 100 in the background, each queued as the one before runs
// low.
#pragma once

#include <array>

#include "console/byte_string.h"

namespace velqua {

inline constexpr ByteView kTuneTempo = "MBT100";

// Numbered from 1, as the show counts them.
struct PhraseTable {
  std::array<ByteView, 11> texts;
  static constexpr int kCount = 11;
  constexpr ByteView operator[](int number) const {
    return texts[static_cast<std::size_t>(number - 1)];
  }
};

// Phrases 2, 3, 4, 6, 7 and 11 set no octave: they go on in the one that the
// phrase before left.
inline constexpr PhraseTable Phrases{{
    "O4D16O3A16F16A16F16D16O4D16O3A16F16A16F16D16E16A16E16C+16E16",
    "C+16O2A16O3C+16E16O2A+16A16G16F16A16O3D16O2A16O3D16F16D16F16",
    "A16F16A16O4D16C+16E16D16C+16O3B16A16G16A+16A16G16F16E16F16A16",
    "G16F16E16D16C16O2A+16A16A+16O3D16G16F16E16D16C16G16O2A+16A16",
    "O3C16F16C16O2A16F16O3D16F16E16D16C16O2A+16A16G16F+16G16A+16O3E16",
    "D16C+16O2B16A16O3E16O2G16F16A16O3D16O2A16F16D16O3D16O2A+16A16",
    "G16F+16G16O3D16O2A16G16F16E16F16O3D16O2G16F16E16D+16E16O3D16",
    "O2F16E16D16C+16D16O1A+16O2C+16D16O3D16O2F+16G16O1A16O2C+16D16",
    "O3D16O2E16F16O1G16O2C+16D16O3D16O2D+16E16O1F16A16O2D16F16A16",
    "O3D16O2A+16A16G16F16E16D16C+16D16E16O1A+16A16G16F16A16O2D16O1E16",
    "G16O2C+16D2",
}};

}  // namespace velqua
