// The kit's pictures and videos of the bundled picture: the PNG of the
// picture, and a whole show (its recording on the simulated machine, the
// pictures, the sound and the encoding) to WebM and MP4 on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/media/png_file.h"
#include "kit/media/show_recording.h"
#include "kit/media/video_file.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {
namespace {

std::string BundledPicture() {
  std::ifstream in(VELQUA_SOURCE_DIR "/assets/VELQUA.SCR", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr TimeOfDay kEvening{21, 30, 0, 0};

void BM_ScrPng(benchmark::State& state) {
  const std::string picture = BundledPicture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(MakePngFile(RasterizeTextScreen(LoadPicture(picture).cells)).size());
  }
}
BENCHMARK(BM_ScrPng)->Unit(benchmark::kMillisecond);

void BM_ShowRender(benchmark::State& state, VideoContainer container) {
  const std::string picture = BundledPicture();
  double showSeconds = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ShowRecording recording = RecordShow(picture, kEvening);
    bytes = MakeShowVideo(recording, container, 1).size();
    showSeconds = static_cast<double>(recording.endNanoseconds) * 1e-9;
  }
  // A label, not a counter: the CSV report wants counters in every row.
  char label[64];
  std::snprintf(label, sizeof label, "%.2f s of show, %zu bytes", showSeconds, bytes);
  state.SetLabel(label);
}
BENCHMARK_CAPTURE(BM_ShowRender, WebM, VideoContainer::WebM)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ShowRender, Mp4, VideoContainer::Mp4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace velqua
