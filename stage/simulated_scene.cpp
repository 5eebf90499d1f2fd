/*
 * Puts the picture under the name that the show's loader asks for, then sets the clock and scripts
 * the keys.
 */
#include "stage/simulated_scene.h"

#include <string>

#include "show/show.h"

namespace velqua {

void SetScene(SimulatedMachine& machine, const SimulatedScene& scene) {
  // An empty picture still makes the file, with no bytes in it.
  machine.files.entries[std::string(kPictureFileName)].bytes = ByteString(scene.picture);
  machine.clock.SetTimeOfDay(scene.startTime);
  for (const ScriptedKey& pressed : scene.keys) {
    machine.keyboard.Script(pressed.atNanoseconds, pressed.key);
  }
}

}  // namespace velqua
