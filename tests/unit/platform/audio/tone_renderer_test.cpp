// The tone renderer: where every edge of the square wave lands, over short
// entry lists and over a million ticks, and how far its aliases stay down.
#include "platform/audio/tone_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/offline_tone_output.h"
#include "platform/audio/windowed_transform.h"
#include "tests/unit/platform/audio/tone_schedule_client.h"

namespace velqua {
namespace {

using testing::ToneEntry;
using testing::ToneScheduleClient;

constexpr double kSampleRate = 48000.0;
constexpr double kLevel = ToneRenderer::kLevel;

// The first sample of tick T: the smallest s with s / 48000 >= T x 2048 / 1193180.
std::int64_t ExpectedTickStart(std::int64_t tick) {
  const std::int64_t scaled = tick * 2048 * 48000;
  std::int64_t sample = scaled / 1193180;
  if (sample * 1193180 < scaled) {
    ++sample;
  }
  return sample;
}

struct ExpectedEdge {
  double position;  // in samples
  int from;         // level before, in units of kLevel
  int to;
};

// The ideal wave of an entry list: each new frequency starts high at its
// first sample, a repeated frequency goes on, silence is level 0, and the
// list ends in silence.
std::vector<ExpectedEdge> IdealEdges(const std::vector<ToneEntry>& entries) {
  std::vector<ExpectedEdge> edges;
  int level = 0;
  int frequency = 0;
  std::int64_t origin = 0;
  std::int64_t tick = 0;
  auto waveUntil = [&](std::int64_t end) {
    for (std::int64_t k = 1; frequency != 0; ++k) {
      const double position =
          static_cast<double>(origin) + static_cast<double>(k) * kSampleRate / (2.0 * frequency);
      if (position >= static_cast<double>(end)) {
        break;
      }
      edges.push_back({position, level, -level});
      level = -level;
    }
  };
  for (std::size_t i = 0; i <= entries.size(); ++i) {
    const std::int64_t start = ExpectedTickStart(tick);
    const int next = i < entries.size() ? entries[i].frequencyHz : 0;
    if (next == frequency) {
      tick += i < entries.size() ? entries[i].ticks : 0;
      continue;
    }
    waveUntil(start);
    const int nextLevel = next == 0 ? 0 : 1;
    if (nextLevel != level) {
      edges.push_back({static_cast<double>(start), level, nextLevel});
    }
    level = nextLevel;
    frequency = next;
    origin = start;
    tick += i < entries.size() ? entries[i].ticks : 0;
  }
  return edges;
}

// The rendered wave between its samples, by windowed-sinc interpolation
// (a cubic would misplace a steep edge by up to 0.04 sample).
double ValueAt(const std::vector<float>& s, double t) {
  constexpr int kHalf = 24;
  const auto centre = static_cast<std::int64_t>(std::floor(t));
  double sum = 0.0;
  for (std::int64_t m = centre - kHalf + 1; m <= centre + kHalf; ++m) {
    if (m < 0 || m >= static_cast<std::int64_t>(s.size())) {
      continue;
    }
    const double x = t - static_cast<double>(m);
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double window = std::cos(std::numbers::pi * x / (2 * kHalf));
    sum += s[static_cast<std::size_t>(m)] * sinc * window * window;
  }
  return sum;
}

// Where the rendered wave crosses `threshold` between samples n and n + 1.
double CrossingBetween(const std::vector<float>& s, std::size_t n, double threshold) {
  double low = static_cast<double>(n);
  double high = low + 1.0;
  const bool rising = s[n + 1] > s[n];
  for (int i = 0; i < 50; ++i) {
    const double mid = (low + high) / 2;
    ((ValueAt(s, mid) < threshold) == rising ? low : high) = mid;
  }
  return low;
}

// Every crossing of +-kLevel/2 from sample `from` on; a full swing crosses
// both.
int CountHalfLevelCrossings(const std::vector<float>& s, std::size_t from) {
  int count = 0;
  for (std::size_t n = from; n + 1 < s.size(); ++n) {
    for (const double threshold : {-kLevel / 2, kLevel / 2}) {
      count += (s[n] < threshold) != (s[n + 1] < threshold);
    }
  }
  return count;
}

std::vector<float> RenderList(const std::vector<ToneEntry>& entries) {
  ToneScheduleClient client(entries);
  OfflineToneOutput output;
  output.Open(client);
  EXPECT_TRUE(output.RenderUntilIdle(1'000'000));
  return {output.samples().begin(), output.samples().end()};
}

struct EdgeCase {
  const char* name;
  std::vector<ToneEntry> entries;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
  *out << c.name;
}

class RenderedEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(RenderedEdges, LieWhereTheEntriesPutThem) {
  const std::vector<float> samples = RenderList(GetParam().entries);
  const std::vector<ExpectedEdge> expected = IdealEdges(GetParam().entries);
  // Edges closer than this merge in the band-limited wave, and their
  // crossings no longer mark them; the rows keep clear of that.
  for (std::size_t i = 1; i < expected.size(); ++i) {
    ASSERT_GE(expected[i].position - expected[i - 1].position, 1.5)
        << "the row puts edges at " << expected[i - 1].position << " and " << expected[i].position;
  }
  // A stream that starts with a tone starts half-way up its first edge.
  constexpr std::size_t kFrom = 2;
  int crossings = 0;
  double worst = 0.0;
  double worstIsolated = 0.0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ExpectedEdge& edge = expected[i];
    const double threshold = kLevel * (edge.from + edge.to) / 2.0;
    if (edge.position < kFrom) {
      EXPECT_NEAR(samples[0], threshold, 0.03);  // the next edge leans on it
      continue;
    }
    // The crossing lies within half a sample of the edge.
    std::size_t at = static_cast<std::size_t>(edge.position - 0.5);
    while (at <= static_cast<std::size_t>(edge.position + 0.5) &&
           (samples[at] < threshold) == (samples[at + 1] < threshold)) {
      ++at;
    }
    ASSERT_LE(static_cast<double>(at), edge.position + 0.5)
        << "no crossing at the edge at sample " << edge.position;
    const double error = CrossingBetween(samples, at, threshold) - edge.position;
    // A neighbour within a few samples that does not mirror the edge (the
    // end of a high tone) leans on its crossing.
    const bool isolated =
        (i == 0 || edge.position - expected[i - 1].position >= 4.0) &&
        (i + 1 == expected.size() || expected[i + 1].position - edge.position >= 4.0);
    EXPECT_LT(std::abs(error), isolated ? 0.05 : 0.2) << "edge at sample " << edge.position;
    worst = std::max(worst, std::abs(error));
    if (isolated) {
      worstIsolated = std::max(worstIsolated, std::abs(error));
    }
    crossings += std::abs(edge.to - edge.from);
  }
  EXPECT_EQ(CountHalfLevelCrossings(samples, kFrom), crossings) << "edges nobody asked for";
  const auto peak = std::max_element(samples.begin(), samples.end(),
                                     [](float a, float b) { return std::abs(a) < std::abs(b); });
  EXPECT_LE(std::abs(*peak), 0.8f);
  std::printf("%-26s %4zu edges, worst error %.4f samples, of an isolated edge %.4f\n",
              GetParam().name, expected.size(), worst, worstIsolated);
}

INSTANTIATE_TEST_SUITE_P(EntryLists, RenderedEdges,
                         ::testing::Values(
                             // 1000 Hz is high again after 3 ticks (248 samples, 10 edges), so the
                             // new tone's start has no edge; its first fall places it.
                             EdgeCase{"ToneToToneAtTheSameLevel", {{3, 1000}, {4, 1500}}},
                             EdgeCase{"ToneToToneFromLow", {{1, 1000}, {4, 1500}}},
                             EdgeCase{"OneTickEntry", {{10, 440}, {1, 1320}, {10, 440}}},
                             EdgeCase{"ToneSilenceTone", {{20, 440}, {5, 0}, {20, 440}}},
                             EdgeCase{"SameFrequencyGoesOn", {{10, 440}, {7, 440}, {3, 0}}},
                             EdgeCase{"NotesWithGaps",
                                      {{7, 523}, {1, 0}, {7, 587}, {1, 0}, {7, 659}}},
                             EdgeCase{"Lowest65Hz", {{100, 65}, {2, 0}, {50, 65}}},
                             EdgeCase{"Highest7902Hz", {{27, 7902}, {2, 0}, {4, 7902}, {1, 7459}}},
                             EdgeCase{"SilenceFirst", {{4, 0}, {7, 2093}}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RenderedEdges, TheSameLevelCaseHasNoEdgeAtItsBoundary) {
  const std::vector<ExpectedEdge> edges = IdealEdges({{3, 1000}, {4, 1500}});
  const auto boundary = static_cast<double>(ExpectedTickStart(3));
  EXPECT_TRUE(std::none_of(edges.begin(), edges.end(),
                           [&](const ExpectedEdge& e) { return e.position == boundary; }));
}

// A million ticks of silence, then a tone: its first edge lands on the very
// sample the tick formula gives, with nothing accumulated on the way.
TEST(ToneRenderer, AMillionTicksEndWhereTheFormulaSays) {
  constexpr int kSilentTicks = 1'000'000;
  ToneScheduleClient client({{kSilentTicks / 2, 0}, {kSilentTicks / 2, 0}, {5, 1000}});
  ToneRenderer renderer(client);
  const std::int64_t start = ExpectedTickStart(kSilentTicks);
  ASSERT_EQ(start, 82'388'240);  // 82388239.83 rounded up
  constexpr std::int64_t kBefore = 100;
  std::vector<float> chunk(1 << 16);
  while (renderer.samplesRendered() + static_cast<std::int64_t>(chunk.size()) <= start - kBefore) {
    renderer.Render(chunk);
  }
  chunk.resize(static_cast<std::size_t>(start - kBefore - renderer.samplesRendered()));
  renderer.Render(chunk);
  std::vector<float> window(400);
  renderer.Render(window);
  constexpr auto kLead = static_cast<std::size_t>(BandLimitedStep::kHalfWidthSamples);
  EXPECT_TRUE(std::all_of(window.begin(), window.begin() + kBefore - kLead,
                          [](float s) { return s == 0.0f; }));
  EXPECT_NEAR(CrossingBetween(window, kBefore - 1, kLevel / 2) - (kBefore - 1), 1.0, 0.05)
      << "the tone starts on sample " << start;
  EXPECT_NEAR(CrossingBetween(window, kBefore + 23, 0.0) - kBefore, 24.0, 0.05)
      << "and falls half a 1000 Hz period later";
  EXPECT_GE(client.ticks.load(), kSilentTicks + 1);
}

// Square waves of the lowest, a middle and the two highest notes, rendered
// for 1.4 s: no spectral peak away from the harmonics reaches -70 dB of the
// fundamental. A 7-term Blackman-Harris window keeps the measurement's own
// floor far below that.
std::vector<std::complex<double>> Spectrum(const std::vector<float>& samples) {
  static constexpr double kWindow[] = {0.27105140069342,  -0.43329793923448, 0.21812299954311,
                                       -0.06592544638803, 0.01081174209837,  -0.00077658482522,
                                       0.00001388721735};
  return WindowedTransform(samples, kWindow);
}

class AliasLevel : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(AliasLevel, StaysBelowMinus70Dbc) {
  const std::uint16_t frequency = GetParam();
  constexpr std::size_t kSize = 1 << 16;
  constexpr std::size_t kSettle = 4096;
  ToneScheduleClient client({{1000, frequency}});
  ToneRenderer renderer(client);
  std::vector<float> samples(kSettle + kSize);
  renderer.Render(samples);
  samples.erase(samples.begin(), samples.begin() + kSettle);
  const auto spectrum = Spectrum(samples);
  const double binHz = kSampleRate / kSize;
  constexpr double kLobeBins = 10;  // the window's main lobe, with room
  double fundamental = 0.0;
  double worstAlias = 0.0;
  double worstAliasHz = 0.0;
  for (std::size_t k = 0; k <= kSize / 2; ++k) {
    const double hz = static_cast<double>(k) * binHz;
    const double magnitude = std::abs(spectrum[k]);
    const double harmonic = std::round(hz / frequency);
    if (std::abs(hz - harmonic * frequency) <= kLobeBins * binHz) {
      if (harmonic == 1.0) {
        fundamental = std::max(fundamental, magnitude);
      }
    } else if (magnitude > worstAlias) {
      worstAlias = magnitude;
      worstAliasHz = hz;
    }
  }
  const double dbc = 20 * std::log10(worstAlias / fundamental);
  std::printf("%5u Hz: worst inharmonic peak %.1f dBc at %.0f Hz\n", frequency, dbc, worstAliasHz);
  EXPECT_LE(dbc, -70.0);
  const float peak = *std::max_element(samples.begin(), samples.end());
  EXPECT_LE(peak, 0.8f);
}

INSTANTIATE_TEST_SUITE_P(Notes, AliasLevel, ::testing::Values(65, 440, 4186, 7902),
                         [](const auto& row) { return std::to_string(row.param) + "Hz"; });

// Where the renderer runs each tick, sample by sample, with a shift of the
// tune made before a given sample.
std::vector<std::int64_t> TickSamples(std::int64_t shiftAt, std::int64_t shift,
                                      std::int64_t samples) {
  ToneScheduleClient client({{30, 440}, {2, 0}, {25, 660}, {3, 0}}, true);
  ToneRenderer renderer(client);
  std::vector<std::int64_t> at;
  float sample = 0;
  for (std::int64_t n = 0; n < samples; ++n) {
    if (n == shiftAt) {
      renderer.Shift(shift);
    }
    const std::int64_t before = renderer.ticksRun();
    renderer.Render({&sample, 1});
    for (std::int64_t k = before; k < renderer.ticksRun(); ++k) {
      at.push_back(n);
    }
  }
  return at;
}

TEST(ToneRenderer, AShiftMovesTheTicksAfterIt) {
  constexpr std::int64_t kSamples = 100'000;
  constexpr std::int64_t kAt = 40'000;
  const std::vector<std::int64_t> plain = TickSamples(-1, 0, kSamples);
  for (const std::int64_t shift : {-3000LL, -1LL, 1LL, 5000LL}) {
    SCOPED_TRACE(shift);
    const std::vector<std::int64_t> shifted = TickSamples(kAt, shift, kSamples);
    std::size_t i = 0;
    for (std::size_t k = 0; k < plain.size(); ++k) {
      if (plain[k] < kAt) {
        EXPECT_EQ(shifted[k], plain[k]) << "tick " << k << " before the shift";
      } else if (plain[k] - shift < kAt) {
        // Moved on past them: those ticks run at once, unheard.
        EXPECT_EQ(shifted[k], kAt) << "tick " << k;
      } else if (k < shifted.size()) {
        EXPECT_EQ(shifted[k], plain[k] - shift) << "tick " << k;
        ++i;
      }
    }
    EXPECT_GT(i, 100u);
  }
}

// A long stall leaves thousands of ticks to run at once; their edges on one
// sample add up, the sound goes on from where the tune is, and a silence
// after it is silent (a lost edge would leave the wave off its level).
TEST(ToneRenderer, ALongShiftKeepsTheWaveWhole) {
  ToneScheduleClient client({{40, 7902}, {1, 0}, {40, 65}, {1, 0}}, false);
  ToneRenderer renderer(client);
  std::vector<float> samples(2000);
  renderer.Render(samples);
  const std::int64_t tuneTicks = 82;
  // On past the whole tune but its last entry's end: the rest ticks off.
  renderer.Shift(TickStartSample(tuneTicks) - 2000 - 400);
  std::vector<float> after(4000);
  renderer.Render(after);
  float loudest = 0;
  for (const float sample : after) {
    loudest = std::max(loudest, std::abs(sample));
  }
  EXPECT_LE(loudest, 0.65f);
  EXPECT_GT(renderer.ticksRun(), tuneTicks);
  for (std::size_t n = 1000; n < after.size(); ++n) {
    ASSERT_EQ(after[n], 0.0f) << "sample " << n << " after the tune's end";
  }
}

}  // namespace
}  // namespace velqua
