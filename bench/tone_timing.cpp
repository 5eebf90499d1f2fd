// velqua_tone_timing CAPTURE | --offline: where every entry of the show's
// tune starts in a capture of the sound, against its ideal sample
// ceil(T x 48000 x 2048 / 1193180) for its tick T. CAPTURE is what SDL's disk
// driver writes (48 kHz mono 32-bit float, no header); --offline renders the
// tune through the tone renderer the device runs. The ticks come from the show's own
// schedule of the tune; where the stream's tick 0 lies is fitted. Every
// note of the tune is followed by its gap, so every entry boundary is an
// edge between tone and silence, found at the half-level crossing of the
// envelope to a fraction of a sample. Prints name=value lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/music/music_recording.h"
#include "platform/audio/tone_renderer.h"

namespace velqua::bench {
namespace {

std::vector<float> ReadCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// The recorded entries played back tick by tick, tick numbers as recorded.
class Replay final : public TickClient {
 public:
  explicit Replay(const std::vector<RecordedEntry>& entries) : entries_(entries) {}
  ToneState Tick() noexcept override {
    const std::int64_t tick = tick_++;
    while (next_ < entries_.size() && entries_[next_].startTick + entries_[next_].ticks <= tick) {
      next_++;
    }
    if (next_ == entries_.size() || entries_[next_].startTick > tick) {
      return {};
    }
    return {true, entries_[next_].startTick == tick, entries_[next_].frequencyHz};
  }

 private:
  const std::vector<RecordedEntry>& entries_;
  std::size_t next_ = 0;
  std::int64_t tick_ = 0;
};

std::vector<float> RenderOffline() {
  const MusicRecording tune = RecordTune();
  Replay replay(tune.entries);
  ToneRenderer renderer(replay);
  std::vector<float> samples(static_cast<std::size_t>(TickStartSample(tune.endTick + 10)));
  renderer.Render(samples);
  return samples;
}

// Edges between tone and silence, in fractional samples: silence is a run
// of at least kQuietRun samples below half the level (a square wave's own
// edges pass below it for a sample or two only).
constexpr std::size_t kQuietRun = 48;

std::vector<double> Boundaries(const std::vector<float>& x) {
  const auto peak = std::fabs(*std::max_element(
      x.begin(), x.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
  const double half = peak / 1.18 / 2;  // the level is the peak less the edges' overshoot
  std::vector<double> edges;
  bool sounding = false;
  std::size_t lastLoud = 0;
  for (std::size_t n = 1; n < x.size(); ++n) {
    const double a = std::fabs(x[n - 1]), b = std::fabs(x[n]);
    if (b >= half) {
      if (!sounding) {
        edges.push_back(static_cast<double>(n - 1) + (half - a) / (b - a));
        sounding = true;
      }
      lastLoud = n;
    } else if (sounding && n - lastLoud >= kQuietRun) {
      const double l = std::fabs(x[lastLoud]), after = std::fabs(x[lastLoud + 1]);
      edges.push_back(static_cast<double>(lastLoud) + (l - half) / (l - after));
      sounding = false;
    }
  }
  return edges;
}

// The ticks at which the tune goes from silence to tone or back, from its
// first note on; the cut at the show's end is left out.
std::vector<std::int64_t> ScheduledBoundaries() {
  const MusicRecording tune = RecordTune();
  std::vector<std::int64_t> ticks;
  bool sounding = false;
  for (const auto& entry : tune.entries) {
    const bool tone = entry.frequencyHz != 0;
    if (tone != sounding) {
      ticks.push_back(entry.startTick);
      sounding = tone;
    }
  }
  return ticks;
}

struct Fit {
  std::int64_t firstTick = 0;  // the stream's tick at the first entry
  std::int64_t origin = 0;     // the capture's sample at the stream's tick 0
  double worst = 1e9;          // largest error, samples
  std::size_t worstAt = 0;
  double drift = 0;  // error of the last entry less that of the first
};

// The errors of every entry when the first one starts at tick firstTick of
// a stream whose tick 0 lies on a whole sample of the capture.
Fit Errors(const std::vector<double>& edges, const std::vector<std::int64_t>& ticks,
           std::int64_t firstTick) {
  Fit fit{firstTick, std::llround(edges[0] - static_cast<double>(TickStartSample(firstTick)))};
  fit.worst = 0;
  double first = 0;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    const std::int64_t tick = firstTick + ticks[k] - ticks[0];
    const double error = edges[k] - static_cast<double>(fit.origin + TickStartSample(tick));
    if (std::fabs(error) > fit.worst) {
      fit.worst = std::fabs(error);
      fit.worstAt = k;
    }
    (k == 0 ? first : fit.drift) = error;
  }
  fit.drift -= first;
  return fit;
}

// A device stream may begin with silent buffers, and its time base counts
// its own ticks: where its tick 0 lies in the capture is not known. It is
// fitted: the whole sample and the tick of the first entry for which the
// entries fit best (the tick changes which samples the ceiling falls on).
int Measure(const std::vector<float>& samples) {
  const auto edges = Boundaries(samples);
  const auto ticks = ScheduledBoundaries();
  if (edges.size() < ticks.size()) {
    std::fprintf(stderr, "%zu edges in the capture, %zu in the tune\n", edges.size(), ticks.size());
    return 1;
  }
  Fit best;
  for (std::int64_t firstTick = 0; firstTick < 60000; ++firstTick) {
    const Fit fit = Errors(edges, ticks, firstTick);
    if (fit.worst < best.worst) {
      best = fit;
    }
  }
  std::printf("tone_edges=%zu\ntone_first_tick=%lld\ntone_origin_sample=%lld\n", ticks.size(),
              static_cast<long long>(best.firstTick), static_cast<long long>(best.origin));
  std::printf("tone_error_samples_max=%.3f\ntone_error_worst_edge=%zu\n", best.worst, best.worstAt);
  std::printf("tone_drift_samples=%.3f\n", best.drift);
  return 0;
}

}  // namespace
}  // namespace velqua::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velqua_tone_timing CAPTURE | --offline\n");
    return 2;
  }
  const auto samples = std::string(argv[1]) == "--offline" ? velqua::bench::RenderOffline()
                                                           : velqua::bench::ReadCapture(argv[1]);
  if (samples.empty()) {
    std::fprintf(stderr, "velqua_tone_timing: no samples in %s\n", argv[1]);
    return 2;
  }
  return velqua::bench::Measure(samples);
}
