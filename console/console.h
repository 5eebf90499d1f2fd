// The console services, one instance each, over one platform.
#pragma once

#include <functional>

#include "console/clock_random.h"
#include "console/conversions.h"
#include "console/key_poll.h"
#include "console/lifetime.h"
#include "console/music_event.h"
#include "console/music_player.h"
#include "console/note_queue.h"
#include "console/screen_image.h"
#include "console/text_screen.h"
#include "console/variables.h"
#include "platform/platform.h"

namespace velqua {

// What the program around the console asks of it, fixed at its start.
struct ConsoleOptions {
  // The key prompt after a run-time error's report (see LifetimeOptions).
  bool keyPrompt = true;
  // What the program around the show adds after a run-time error's report.
  std::function<void()> afterReport{};
  // Whatever is queued when the program ends is played out to its last
  // tick before the music stops, rather than dropped: a recording of
  // music wants every note that was asked for.
  bool playOutMusic = false;
};

class Console {
 public:
  explicit Console(Platform& platform, ConsoleOptions options = {});
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Platform& platform;
  // Members are built in declaration order: lifetime must precede the services that take it, and
  // queue and variables must precede player.
  Lifetime lifetime;
  TextScreen screen;
  ScreenImage image;
  KeyPoll keys;
  RandomGenerator random;
  Conversions conversions;
  VariableRegistry variables;
  NoteQueue queue;
  MusicPlayer player;
  MusicEvent event;

 private:
  LifetimeHooks Slots(bool playOutMusic);
  void PlayOutMusic();
};

}  // namespace velqua
