/*
 * Builds the console services over one platform and fills the lifetime's start and end slots,
 * through which StartProgram and the termination open and close the text screen and music.
 */
#include "console/console.h"

namespace velqua {

Console::Console(Platform& machine)
    : platform(machine),
      lifetime(machine),
      screen(machine.display, lifetime),
      image(machine.files, screen, lifetime),
      keys(machine, lifetime),
      conversions(lifetime),
      queue(machine.tone, lifetime),
      player(queue, lifetime, variables),
      event(queue, lifetime) {
  lifetime.hooks.screenStart = [this] { screen.OpenTextScreen(); };
  // Runs before eventStart, whose Reset registers its callback with the queue.
  lifetime.hooks.musicStart = [this] { queue.MusicStartup(); };
  lifetime.hooks.eventStart = [this] { event.Reset(); };
  lifetime.hooks.musicEnd = [this] { queue.MusicShutdown(); };
  lifetime.hooks.screenEnd = [this] { screen.CloseTextScreen(); };
}

}  // namespace velqua
