// velqua_alias_level: the worst inharmonic peak against the fundamental of
// a held square wave, as the tone renderer writes it for the audio device,
// for 65, 440, 2093, 4186 and 7902 Hz. Every component that is not a whole
// multiple of the tone (give or take the window's main lobe) is an alias
// folded back from above half the sample rate. Prints name=value lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/spectrum.h"
#include "platform/audio/tone_renderer.h"

namespace velqua::bench {
namespace {

// A tick process that holds one tone for ever.
class HeldTone final : public TickClient {
 public:
  explicit HeldTone(std::uint16_t frequencyHz) : frequencyHz_(frequencyHz) {}
  ToneState Tick() noexcept override { return {true, false, frequencyHz_}; }

 private:
  std::uint16_t frequencyHz_;
};

constexpr std::size_t kSamples = 1 << 17;
constexpr std::size_t kSettle = 4800;  // the start's edge out of the way

std::vector<double> Render(std::uint16_t frequencyHz) {
  HeldTone tone(frequencyHz);
  ToneRenderer renderer(tone);
  std::vector<float> samples(kSettle + kSamples);
  renderer.Render(samples);
  return {samples.begin() + kSettle, samples.end()};
}

bool NearHarmonic(std::size_t bin, double binsPerHarmonic) {
  const double harmonic = std::round(static_cast<double>(bin) / binsPerHarmonic);
  return harmonic >= 1 &&
         std::fabs(static_cast<double>(bin) - harmonic * binsPerHarmonic) <= kMainLobeBins + 2;
}

// dB of the worst inharmonic bin against the fundamental.
double WorstAliasDb(std::uint16_t frequencyHz) {
  const auto power = PowerSpectrum(Render(frequencyHz));
  const double binsPerHarmonic = frequencyHz * static_cast<double>(kSamples) / kToneSampleRateHz;
  const auto fundamentalBin = static_cast<std::size_t>(std::lround(binsPerHarmonic));
  double fundamental = 0;
  for (std::size_t b = fundamentalBin - kMainLobeBins; b <= fundamentalBin + kMainLobeBins; ++b) {
    fundamental = std::max(fundamental, power[b]);
  }
  double worst = 0;
  for (std::size_t b = kMainLobeBins + 1; b < power.size(); ++b) {
    if (!NearHarmonic(b, binsPerHarmonic)) {
      worst = std::max(worst, power[b]);
    }
  }
  return 10 * std::log10(worst / fundamental);
}

}  // namespace
}  // namespace velqua::bench

int main() {
  double worstOfAll = -1000;
  constexpr std::uint16_t kTonesHz[] = {65, 440, 2093, 4186, 7902};
  for (const std::uint16_t hz : kTonesHz) {
    const double db = velqua::bench::WorstAliasDb(hz);
    worstOfAll = std::max(worstOfAll, db);
    std::printf("alias_dbc_%u=%.1f\n", static_cast<unsigned>(hz), db);
  }
  std::printf("alias_dbc_worst=%.1f\n", worstOfAll);
  return 0;
}
