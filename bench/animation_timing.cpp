/*
 * Recognises figure animations by comparing the terminal screen with a remembered copy of its 80 x
 * 25 cells, and gathers statistics on their timing. Each Update turns the differences into
 * changes, which either continue the animation in progress, start a new one or are noted as
 * unmatched. The sixth frame completes an animation: its times are then compared with the expected
 * pauses, and its computed end is kept for measuring the gap to the next start. Print reports what
 * has been completed so far; an animation still in progress is not counted.
 */
#include "bench/animation_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "show/figure_frames.h"

namespace velqua::bench {
namespace {

// The pauses between a frame and the one before it: those that hold the
// one before on the screen.
int PausesBefore(std::size_t frame) {
  // The left figure's pauses are used for right figures as well, so both tables have to agree in
  // them.
  return frame == 0 ? 0 : kLeftFigure[frame - 1].pauses;
}

// An empty cell (0) and a space compare as equal, so writing a space over an empty cell is no
// change.
std::uint32_t Normal(std::uint32_t character) {
  return character == 0 ? ' ' : character;
}

double MaxAbs(const std::vector<double>& values) {
  double worst = 0;
  for (double v : values) {
    worst = std::max(worst, std::fabs(v));
  }
  return worst;
}

// The magnitude below which the given share of the values lie.
double Percentile(std::vector<double> values, double share) {
  // Without this, size() - 1 would wrap round for an empty list.
  if (values.empty()) {
    return 0;
  }
  for (double& v : values) {
    v = std::fabs(v);
  }
  std::sort(values.begin(), values.end());
  // The index is rounded down and nothing is interpolated: with 10 values, a share of 0.9 gives
  // 8.1 and so index 8, the ninth smallest.
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// The signs are kept, so early and late frames cancel out here, unlike in MaxAbs and Percentile.
double Mean(const std::vector<double>& values) {
  return values.empty() ? 0
                        : std::accumulate(values.begin(), values.end(), 0.0) /
                              static_cast<double>(values.size());
}

}  // namespace

AnimationTiming::AnimationTiming(const TerminalScreen& screen) : screen_(screen), shown_(2000) {
  for (int cell = 0; cell < 2000; ++cell) {
    shown_[static_cast<std::size_t>(cell)] = Normal(screen_.CharAt(cell / 80, cell % 80));
  }
}

AnimationTiming::AnimationTiming(const TerminalScreen& screen,
                                 const std::vector<std::uint8_t>& picture)
    : AnimationTiming(screen) {
  const auto printable = [](std::uint8_t code) { return code >= 0x20 && code < 0x7F; };
  // The first row is left out because a figure needs a cell above it, which also keeps cell - 80
  // in range; the last row is left out too.
  for (std::size_t cell = 80; cell < 24 * 80 && cell < picture.size(); ++cell) {
    if (picture[cell] != '<' && picture[cell] != '>') {
      continue;
    }
    shown_[cell] = picture[cell];
    // Other codes keep what the screen shows, since the picture's byte need not equal the
    // character the terminal was sent for it.
    if (printable(picture[cell - 80])) {
      shown_[cell - 80] = Normal(picture[cell - 80]);
    }
  }
}

// Lists the differences in cell order and remembers them at once, so each is reported a single
// time. A cell written twice between two calls appears once, with its last character.
std::vector<AnimationTiming::Change> AnimationTiming::Changes() {
  std::vector<Change> changes;
  for (int cell = 0; cell < 2000; ++cell) {
    const std::uint32_t now = Normal(screen_.CharAt(cell / 80, cell % 80));
    auto& before = shown_[static_cast<std::size_t>(cell)];
    if (now != before) {
      changes.push_back({cell / 80, cell % 80, now});
      before = now;
    }
  }
  return changes;
}

void AnimationTiming::Update(std::int64_t nanoseconds, std::size_t bytes) {
  bytesSinceFrame_ += bytes;
  auto changes = Changes();
  if (changes.empty()) {
    // The bytes stay counted and are charged to the next update that changes a cell: 10 bytes
    // without a change, then 14 with two changes, give 12 bytes for each.
    return;
  }
  const double bytesPerChange =
      static_cast<double>(bytesSinceFrame_) / static_cast<double>(changes.size());
  // Frames with no pause between them (2 and 3, 4 and 5) can arrive in one
  // read; the screen lists them by cell, so take them in the animation's
  // order: the change that is the next frame first.
  while (!changes.empty()) {
    // Searched anew in each round, because OnChange moves the animation on and with it the frame
    // that is expected next.
    auto next = std::find_if(changes.begin(), changes.end(),
                             [this](const Change& change) { return IsNextFrame(change); });
    if (next == changes.end()) {
      next = changes.begin();
    }
    // An update of 0 bytes only picks up frames already on the screen and has no size to record.
    if (bytes > 0) {
      frameBytes_.push_back(bytesPerChange);
    }
    OnChange(*next, nanoseconds);
    changes.erase(next);
  }
  bytesSinceFrame_ = 0;
}

bool AnimationTiming::IsNextFrame(const Change& change) const {
  if (!current_) {
    return false;
  }
  const FigureAnimation& frames = current_->left ? kLeftFigure : kRightFigure;
  // The number of frames seen is the index of the next one. It stays below 6 here, because the
  // sixth frame makes OnChange complete and clear the animation.
  const FigureFrame& next = frames[current_->frameNanoseconds.size()];
  // Going through unsigned char keeps a text code above 0x7F from being sign-extended where char
  // is signed.
  return change.row == current_->row + next.rowOffset && change.column == current_->column &&
         change.character == static_cast<std::uint32_t>(static_cast<unsigned char>(next.text));
}

void AnimationTiming::OnChange(const Change& change, std::int64_t nanoseconds) {
  if (IsNextFrame(change)) {
    current_->frameNanoseconds.push_back(nanoseconds);
    if (current_->frameNanoseconds.size() == 6) {
      Complete();
    }
    return;
  }
  char note[96];
  std::snprintf(note, sizeof note, "%.3f s: row %d column %d U+%04X",
                static_cast<double>(nanoseconds) * 1e-9, change.row + 1, change.column + 1,
                static_cast<unsigned>(change.character));
  if (current_) {
    unmatched_.emplace_back(note);
    broken_++;  // an animation cut off by something else
    current_.reset();
    lastEnd_.reset();
  }
  // The first frame's character decides the direction, and its cell becomes the origin for the row
  // offsets of the later frames.
  if (change.character == '/' || change.character == '\\') {
    current_ = Animation{change.row, change.column, change.character == '/', {nanoseconds}};
    if (lastEnd_) {
      gapsMs_.push_back(static_cast<double>(nanoseconds - *lastEnd_) * 1e-6);
    }
  } else {
    unmatched_.emplace_back(note);
    broken_++;
  }
  // A gap counts only if the very next change after a completed animation starts another; anything
  // else in between discards it.
  lastEnd_.reset();
}

// Needs all six frame times in current_. t refers into current_, so the reset has to stay last.
void AnimationTiming::Complete() {
  const auto& t = current_->frameNanoseconds;
  int pauses = 0;
  for (std::size_t i = 1; i < t.size(); ++i) {
    pauses += PausesBefore(i);
    const double interval = static_cast<double>(t[i] - t[i - 1]) * 1e-6;
    // One pause is about 179.24 ms. If frames 2 and 3 come 2 ms late and frame 4 on time, the
    // interval errors are +2, 0 and -2 ms, and the first and third are both noted as over 1 ms.
    const double error = interval - PausesBefore(i) * kPauseSeconds * 1e3;
    intervalErrorsMs_.push_back(error);
    if (std::fabs(error) > 1.0) {
      char note[96];
      std::snprintf(note, sizeof note, "%.3f s: frame %zu %+.2f ms",
                    static_cast<double>(t[i]) * 1e-9, i + 1, error);
      late_.emplace_back(note);
    }
    // Measured against the sum of the pauses so far, lateness does not show up again as an
    // opposite error: the same example gives +2, +2 and 0 ms.
    const double fromFirst = static_cast<double>(t[i] - t[0]) * 1e-6;
    fromFirstErrorsMs_.push_back(fromFirst - pauses * kPauseSeconds * 1e3);
  }
  animations_++;
  // The pauses keep absolute deadlines from the first frame on: the last
  // one ends six pauses after it, however late the frames before it came.
  lastEnd_ = t.front() + static_cast<std::int64_t>(6 * kPauseSeconds * 1e9);
  current_.reset();
}

void AnimationTiming::Print() const {
  std::printf("animations=%d\nanimation_changes_unmatched=%d\n", animations_, broken_);
  std::printf("frame_interval_error_ms_max=%.3f\nframe_interval_error_ms_mean=%.3f\n",
              MaxAbs(intervalErrorsMs_), Mean(intervalErrorsMs_));
  std::printf("frame_interval_error_ms_p50=%.3f\nframe_interval_error_ms_p90=%.3f\n",
              Percentile(intervalErrorsMs_, 0.5), Percentile(intervalErrorsMs_, 0.9));
  std::printf("frame_from_first_error_ms_max=%.3f\n", MaxAbs(fromFirstErrorsMs_));
  std::printf("frame_intervals=%zu\nframe_intervals_over_1ms=%zu\n", intervalErrorsMs_.size(),
              late_.size());
  // The leading "#" sets these notes apart from the name=value lines.
  for (const auto& note : late_) {
    std::printf("# over 1 ms: %s\n", note.c_str());
  }
  for (const auto& note : unmatched_) {
    std::printf("# unmatched: %s\n", note.c_str());
  }
  std::printf(
      "probing_gaps=%zu\nprobing_gap_ms_mean=%.3f\nprobing_gap_ms_p50=%.3f\n"
      "probing_gap_ms_max=%.3f\n",
      gapsMs_.size(), Mean(gapsMs_), Percentile(gapsMs_, 0.5), MaxAbs(gapsMs_));
  // The maximum needs its own test for an empty list, where max_element returns end(), which must
  // not be dereferenced.
  std::printf(
      "frame_bytes_mean=%.2f\nframe_bytes_max=%.0f\n", Mean(frameBytes_),
      frameBytes_.empty() ? 0.0 : *std::max_element(frameBytes_.begin(), frameBytes_.end()));
}

}  // namespace velqua::bench
