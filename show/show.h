// The logo show: the picture, the random probes, the figures and the tune.
#pragma once

#include <array>
#include <cstdint>
#include <source_location>

#include "console/console.h"
#include "show/figure_frames.h"
#include "show/retrace_pause.h"

namespace velqua {

inline constexpr ByteView kPictureFileName = "VELQUA.SCR";

class Show {
 public:
  explicit Show(Console& console);

  // The main procedure; ends the program through EndProgram.
  [[noreturn]] void ShowLogo();

  // Module-level variables.
  ByteString KeyText;
  std::int16_t PhraseCounter = 0;
  std::int16_t ProbeRow = 0;
  std::int16_t ProbeColumn = 0;

  void StartTune();
  void OnMusicLow();
  void AnimateLeftFigure(const std::int16_t& row, const std::int16_t& column);
  void AnimateRightFigure(const std::int16_t& row, const std::int16_t& column);
  void Pause();

 private:
  // Runs before every step of the show's procedures.
  void Step() { console_.event.PollEvents(); }

  void StartUp();
  void DrainKeys();
  void SampleUntilKey();
  std::int16_t Probe(float range, std::source_location where = std::source_location::current());
  void FigureTest();
  bool KeyTextIsEmpty() const;
  void PlayFigure(const FigureAnimation& frames, const std::int16_t& row,
                  const std::int16_t& column);
  [[noreturn]] void ShutDown();

  Console& console_;
  RetracePacer pacer_;
};

}  // namespace velqua
