#include "kit/cli/music_output.h"

#include <gtest/gtest.h>

namespace velqua {
namespace {

// Without SDL2 the message names what to install; with it, what to try.
TEST(MusicOutput, NoSoundSaysWhatIsMissing) {
  const struct {
    PlaybackEnd::Way way;
    const char* text;
  } cases[] = {
      {PlaybackEnd::Way::NoLibrary,
       "tune play: no sound: SDL2 is not installed (libSDL2-2.0.so.0 could not be loaded); "
       "install it: apt-get install libsdl2-2.0-0"},
      {PlaybackEnd::Way::NoDevice,
       "tune play: no sound device could be opened (through SDL2's audio; SDL_AUDIODRIVER picks "
       "its driver)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoSoundText("tune play", c.way), c.text);
  }
}

}  // namespace
}  // namespace velqua
