#include "kit/media/gif_loop.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "kit/raster/raster_timeline.h"
#include "kit/raster/text_raster.h"

namespace velqua {

namespace {

// A time over which the display's cells and cursor stay the same.
struct Stretch {
  std::int64_t from = 0;
  std::int64_t to = 0;  // the next change, not included
  const SimulatedDisplay::Frame* frame = nullptr;
  bool blinks = false;       // blinking cells, or a cursor shown
  bool cursorShown = false;  // the cursor's own blink shows too
};

// Whether two phases of the blink look the same on the stretch's screen.
bool LookAlike(const Stretch& stretch, BlinkPhase a, BlinkPhase b) {
  return a.charactersShown == b.charactersShown &&
         (!stretch.cursorShown || a.cursorShown == b.cursorShown);
}

bool Blinks(const SimulatedDisplay::Frame& frame) {
  return (frame.cursor && frame.cursor->visible) ||
         std::any_of(frame.cells.begin(), frame.cells.end(),
                     [](const Cell& cell) { return (cell.attribute & 0x80) != 0; });
}

// How the stretch looks in both phases of the blink. Blanks in different
// foregrounds look the same.
struct Look {
  IndexedImage on, off;
  friend bool operator==(const Look&, const Look&) = default;
};

Look LookOf(const SimulatedDisplay::Frame& frame) {
  return {RasterizeTextScreen(frame.cells, BlinkPhase{true, true}, frame.cursor),
          RasterizeTextScreen(frame.cells, BlinkPhase{false, false}, frame.cursor)};
}

std::vector<Stretch> StretchesUpTo(const ShowRecording& recording, std::int64_t limit) {
  std::vector<Stretch> stretches;
  stretches.push_back({0, 0, &FrameAt(recording.frames, 0), false});
  for (const SimulatedDisplay::Frame& frame : recording.frames) {
    if (frame.timeNanoseconds > limit) {
      break;
    }
    if (frame.timeNanoseconds <= stretches.back().from) {
      stretches.back().frame = &frame;  // the screen once that moment's writes are done
      continue;
    }
    stretches.back().to = frame.timeNanoseconds;
    stretches.push_back({frame.timeNanoseconds, 0, &frame, false});
  }
  stretches.back().to = std::numeric_limits<std::int64_t>::max();
  for (Stretch& stretch : stretches) {
    stretch.blinks = Blinks(*stretch.frame);
    stretch.cursorShown = stretch.frame->cursor && stretch.frame->cursor->visible;
  }
  return stretches;
}

// The first and the last retrace that begin within [from, to].
struct Retraces {
  std::int64_t first = 0, last = -1;
};
Retraces RetracesWithin(std::int64_t from, std::int64_t to) {
  Retraces within{RetracesBy(from), RetracesBy(to)};
  if (RetraceStart(within.first) < from) {
    within.first++;
  }
  return within;
}

// A loop of whole blink cycles: start and end on retraces 32 apart, the
// start within `a`, the end within b up to lastEnd; the longest.
std::optional<GifLoop> WholeCycles(const Stretch& a, const Stretch& b, std::int64_t lastEnd) {
  const Retraces starts = RetracesWithin(a.from, a.to - 1);
  const Retraces ends = RetracesWithin(b.from, lastEnd);
  if (starts.first > starts.last || ends.first > ends.last) {
    return std::nullopt;
  }
  const std::int64_t apart =
      (ends.last - starts.first) / kRetracesPerBlinkCycle * kRetracesPerBlinkCycle;
  if (apart <= 0 || apart < ends.first - starts.last) {
    return std::nullopt;
  }
  const std::int64_t start = std::max(starts.first, ends.first - apart);
  return GifLoop{RetraceStart(start), RetraceStart(start + apart), true, std::nullopt, {}};
}

// From the start of `a`, to the last moment within b up to lastEnd that
// is in the phase the loop begins with: one phase of the blink lasts longer
// at the join, up to twice, and none is cut short.
std::optional<GifLoop> SamePhase(const Stretch& a, const Stretch& b, std::int64_t lastEnd) {
  const BlinkPhase wanted = BlinkPhaseAt(a.from);
  for (std::int64_t end = lastEnd, retrace = RetracesBy(lastEnd); end > b.from;
       end = RetraceStart(retrace--)) {
    if (LookAlike(a, BlinkPhaseAt(end - 1), wanted)) {
      return GifLoop{a.from, end, true, std::nullopt, {}};
    }
  }
  return std::nullopt;
}

// The loop from stretch `a` to stretch `b`, which look the same: its start
// in a, its end in b by the limit. With blinking on the screen, whole blink
// cycles when they fit; else a join in the same phase.
std::optional<GifLoop> LoopBetween(const Stretch& a, const Stretch& b, std::int64_t limit) {
  const std::int64_t lastEnd = std::min(b.to - 1, limit);
  if (b.from > lastEnd) {
    return std::nullopt;
  }
  if (!a.blinks) {
    return GifLoop{a.from, b.from, true, std::nullopt, {}};
  }
  if (auto whole = WholeCycles(a, b, lastEnd)) {
    return whole;
  }
  if (auto same = SamePhase(a, b, lastEnd)) {
    return same;
  }
  GifLoop held{a.from, b.from, true, std::nullopt, {}};
  const std::int64_t step =
      a.cursorShown ? kRetracesPerCharacterBlink / 2 : kRetracesPerCharacterBlink;
  const std::int64_t lastChange = RetraceStart(RetracesBy(b.from - 1) / step * step);
  if (lastChange > a.from) {
    held.blinkHeldFrom = lastChange;
    held.heldPhase = BlinkPhaseAt(lastChange - 1);
  }
  return held;
}

// Which of two loops is better: one from the show's start, then one whose
// blink needs no holding, then the longer.
bool Better(const GifLoop& loop, const GifLoop& than) {
  const auto rank = [](const GifLoop& l) {
    return std::make_tuple(l.start == 0, !l.blinkHeldFrom, l.end - l.start);
  };
  return rank(loop) > rank(than);
}

std::size_t HashOf(const IndexedImage& image) {
  const std::string_view bytes(reinterpret_cast<const char*>(image.pixels.data()),
                               image.pixels.size());
  return std::hash<std::string_view>{}(bytes);
}

std::size_t HashOf(const Look& look) {
  return HashOf(look.on) * 31 + HashOf(look.off);
}

// The stretches grouped by how they look: those of a group look the same.
std::vector<std::vector<std::size_t>> GroupsAlike(const std::vector<Stretch>& stretches) {
  std::unordered_map<std::size_t, std::vector<std::size_t>> byHash;
  for (std::size_t i = 0; i < stretches.size(); i++) {
    byHash[HashOf(LookOf(*stretches[i].frame))].push_back(i);
  }
  std::vector<std::vector<std::size_t>> groups;
  for (auto& [hash, indices] : byHash) {
    // Kept in the order of time; another look under the same hash is left out.
    std::sort(indices.begin(), indices.end());
    const Look first = LookOf(*stretches[indices.front()].frame);
    std::erase_if(indices, [&](std::size_t i) { return LookOf(*stretches[i].frame) != first; });
    groups.push_back(std::move(indices));
  }
  return groups;
}

}  // namespace

GifLoop FindGifLoop(const ShowRecording& recording, std::int64_t limit) {
  const std::vector<Stretch> stretches = StretchesUpTo(recording, limit);
  std::optional<GifLoop> best;
  for (const std::vector<std::size_t>& group : GroupsAlike(stretches)) {
    for (std::size_t x = 0; x < group.size(); x++) {
      for (std::size_t y = x + 1; y < group.size(); y++) {
        const std::optional<GifLoop> loop =
            LoopBetween(stretches[group[x]], stretches[group[y]], limit);
        if (!loop || loop->end - loop->start <= limit / 2) {
          continue;
        }
        if (!best || Better(*loop, *best)) {
          best = loop;
        }
      }
    }
  }
  return best ? *best : GifLoop{0, limit, false, std::nullopt, {}};
}

}  // namespace velqua
