#include "show/tune_sequencer.h"

#include "show/show.h"

namespace velqua {

void Show::StartTune() {
  Step();
  console_.event.ArmMusicEvent(2, [this] { OnMusicLow(); });
  Step();
  console_.event.EnableMusicEvent();
  Step();
  // Set before any note is queued: the first music event finds 1 here.
  PhraseCounter = 1;
  Step();
  console_.player.PlayMusic(kTuneTempo);
  Step();
  console_.player.PlayMusic(Phrases[1]);
}

void Show::OnMusicLow() {
  Step();
  PhraseCounter++;
  Step();
  if (PhraseCounter > PhraseTable::kCount) {
    console_.lifetime.EndProgram();
  }
  Step();
  console_.player.PlayMusic(Phrases[PhraseCounter]);
  Step();
  console_.event.LeaveHandler();
}

}  // namespace velqua
