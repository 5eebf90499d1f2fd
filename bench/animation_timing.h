// Finds the figure animations in what a terminal shows, update by update,
// and compares the interval between their frames with the pauses the show
// lays between them: frames 1 to 6 follow one another after 1, 0, 3, 0 and
// 1 pauses of (200 + 1) x 25 scan-line ends of 35.670 us each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/terminal_screen.h"

namespace velqua::bench {

inline constexpr double kPauseSeconds = 5025 * 35.670e-6;

class AnimationTiming {
 public:
  explicit AnimationTiming(const TerminalScreen& screen);
  // The figures' cells (and their printable cells above) as the picture
  // has them rather than as the screen shows them now: a dance may have
  // begun in the read that completed the picture. Update(time, 0) then
  // takes those first frames.
  AnimationTiming(const TerminalScreen& screen, const std::vector<std::uint8_t>& picture);
  // After each update of the screen: the time it arrived and its size.
  void Update(std::int64_t nanoseconds, std::size_t bytes);
  void Print() const;
  // The probing between two dances: from the end of one animation's last
  // pause (six pauses after its first frame) to the next one's first
  // frame, in ms.
  const std::vector<double>& ProbingGapsMs() const { return gapsMs_; }

 private:
  struct Change {
    int row;
    int column;
    std::uint32_t character;
  };
  struct Animation {
    int row;
    int column;
    bool left;
    std::vector<std::int64_t> frameNanoseconds;
  };
  std::vector<Change> Changes();
  void OnChange(const Change& change, std::int64_t nanoseconds);
  bool IsNextFrame(const Change& change) const;
  void Complete();

  const TerminalScreen& screen_;
  std::vector<std::uint32_t> shown_;
  std::size_t bytesSinceFrame_ = 0;
  std::optional<Animation> current_;
  std::vector<double> intervalErrorsMs_;
  std::vector<double> fromFirstErrorsMs_;
  std::vector<double> frameBytes_;
  std::vector<std::string> late_;        // the intervals more than 1 ms off
  std::vector<std::string> unmatched_;   // the changes that fit no animation
  std::optional<std::int64_t> lastEnd_;  // where the last animation's last pause ended
  std::vector<double> gapsMs_;
  int animations_ = 0;
  int broken_ = 0;  // changes that fit no animation
};

}  // namespace velqua::bench
