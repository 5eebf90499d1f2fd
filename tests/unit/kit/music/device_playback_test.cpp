#include "kit/music/device_playback.h"

#include <gtest/gtest.h>

#include "kit/music/music_recording.h"

namespace velqua {
namespace {

TEST(MusicPlayback, NoDeviceAndNothingToPlay) {
  // A library that does not load stands for a machine without SDL2.
  EXPECT_EQ(PlayOnSoundDevice(RecordMusic({"C"}), "libvelqua-no-such-library.so").way,
            PlaybackEnd::Way::NoLibrary);
  EXPECT_EQ(PlayOnSoundDevice(RecordMusic({"P0"}), "libvelqua-no-such-library.so").way,
            PlaybackEnd::Way::Played);
}

}  // namespace
}  // namespace velqua
