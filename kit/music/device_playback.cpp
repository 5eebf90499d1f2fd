#include "kit/music/device_playback.h"

#include "kit/files/ending_signals.h"
#include "kit/music/tick_replay.h"

namespace velqua {

namespace {

// Device callbacks to wait once every tick has run, so that what the device
// still holds in its buffers is heard before it closes (some 0.1 s).
constexpr int kDrainCallbacks = 10;

PlaybackEnd Interrupted(SdlToneOutput& tone, const EndingSignalsHeld& held) {
  tone.Close();
  return {PlaybackEnd::Way::Interrupted, held.Take().value_or(SIGINT)};
}

}  // namespace

PlaybackEnd PlayOnSoundDevice(const MusicRecording& recording, const char* libraryName) {
  TickReplay replay(recording);
  if (replay.Length() == 0) {
    return {};
  }
  const EndingSignalsHeld held;
  SdlToneOutput tone(libraryName);
  tone.Open(replay);
  // Ticks wait until the device plays or is given up (within a second).
  while (tone.timeBase() == SdlToneOutput::TimeBase::None) {
    if (held.Pending()) {
      return Interrupted(tone, held);
    }
    tone.AwaitTick();
  }
  if (tone.timeBase() == SdlToneOutput::TimeBase::Silent) {
    tone.Close();
    return {SdlToneOutput::LibraryInstalled(libraryName) ? PlaybackEnd::Way::NoDevice
                                                         : PlaybackEnd::Way::NoLibrary};
  }
  for (int drain = kDrainCallbacks; drain > 0;) {
    if (held.Pending()) {
      return Interrupted(tone, held);
    }
    tone.AwaitTick();
    drain -= replay.Done() ? 1 : 0;
  }
  tone.Close();
  return {};
}

}  // namespace velqua
