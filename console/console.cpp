/*
 * Builds the console services over one platform and hands Lifetime the slots that start and end
 * them. The slots hold this object's address, so the console must stay where it was built.
 */
#include "console/console.h"

#include <utility>

namespace velqua {

Console::Console(Platform& machine, ConsoleOptions options)
    : platform(machine),
      lifetime(machine, Slots(options.playOutMusic),
               LifetimeOptions{options.keyPrompt, std::move(options.afterReport)}),
      screen(machine.display, lifetime),
      image(machine.files, screen, lifetime),
      keys(machine, lifetime),
      conversions(lifetime),
      queue(machine.tone, lifetime),
      player(queue, lifetime, variables),
      event(queue, lifetime) {}

// The slots run only once the program starts, when every service is built.
LifetimeHooks Console::Slots(bool playOutMusic) {
  LifetimeHooks slots;
  slots.screenStart = [this] { screen.OpenTextScreen(); };
  slots.musicStart = [this] { queue.MusicStartup(); };
  slots.eventStart = [this] { event.Reset(); };
  // Runs after a run-time error too, and before the key prompt, so a play-out delays both.
  slots.musicEnd = [this, playOutMusic] {
    if (playOutMusic) {
      PlayOutMusic();
    }
    queue.MusicShutdown();
  };
  slots.screenEnd = [this] { screen.CloseTextScreen(); };
  return slots;
}

void Console::PlayOutMusic() {
  // Output starts first, since the loop ends at once on a queue that is not running.
  queue.StartOutput();
  while (queue.running()) {
    queue.AwaitTick();
  }
}

}  // namespace velqua
