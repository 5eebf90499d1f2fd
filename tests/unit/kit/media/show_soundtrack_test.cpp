// The sound of a recorded show is the tune that `tune render` writes, put
// on the show's clock, up to where the show ends.
#include "kit/media/show_soundtrack.h"

#include <gtest/gtest.h>

#include "kit/music/sample_rendering.h"
#include "platform/audio/tone_renderer.h"
#include "tests/unit/kit/media/bundled_picture.h"

namespace velqua {
namespace {

using testing::BundledPicture;

TEST(ShowSoundtrack, IsTheRenderedTuneAfterTheSilenceBeforeItsFirstTick) {
  const std::vector<float> tune = RenderRecording(RecordTune());
  for (const TimeOfDay start : {TimeOfDay{21, 30, 0, 0}, TimeOfDay{7, 5, 31, 42}}) {
    const ShowRecording recording = RecordShow(BundledPicture(), start);
    const std::vector<float> sound = ShowSoundtrack(recording);
    const std::int64_t lead = SoundtrackLeadSamples(recording);
    // The show ends at its first step boundary after the eleventh music
    // event, which a dancing figure's pause can put later than in `tune
    // render`, whose picture has no figures: the last note sounds on a
    // little longer, by less than one pause.
    const auto common =
        static_cast<std::ptrdiff_t>(tune.size()) - 2 * BandLimitedStep::kHalfWidthSamples;
    ASSERT_GE(static_cast<std::int64_t>(sound.size()),
              lead + static_cast<std::int64_t>(tune.size()));
    EXPECT_LT(static_cast<std::int64_t>(sound.size()),
              lead + static_cast<std::int64_t>(tune.size()) + kToneSampleRateHz / 5);
    for (std::int64_t i = 0; i < lead; i++) {
      ASSERT_EQ(sound[static_cast<std::size_t>(i)], 0.0f) << "sample " << i;
    }
    EXPECT_TRUE(std::equal(tune.begin(), tune.begin() + common, sound.begin() + lead))
        << "sample for sample the same tune";
    // The tone output opens as the show starts its tune, at the start.
    EXPECT_LT(lead, kToneSampleRateHz / 10);
  }
}

}  // namespace
}  // namespace velqua
