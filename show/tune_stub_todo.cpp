// Temporary: replaced by the tune sequencer.
#include "show/show.h"

namespace velqua {

void Show::StartTune() {}
void Show::OnMusicLow() {}

}  // namespace velqua
