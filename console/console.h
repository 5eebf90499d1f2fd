// The console services, one instance each, over one platform.
#pragma once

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

class Console {
 public:
  explicit Console(Platform& platform);
  // The hooks capture this and services keep references to sibling members, so a copy would still
  // reach into the original.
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
};

}  // namespace velqua
