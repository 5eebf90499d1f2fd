// Temporary: replaced by the show's real procedures.
#include "show/show.h"

namespace velqua {

Show::Show(Console& console) : console_(console), pacer_(console.platform.clock) {}
// Declared [[noreturn]], so it has to leave through EndProgram and cannot have an empty body.
void Show::ShowLogo() { console_.lifetime.EndProgram(); }
void Show::AnimateLeftFigure(const std::int16_t&, const std::int16_t&) {}
void Show::AnimateRightFigure(const std::int16_t&, const std::int16_t&) {}
void Show::Pause() {}
std::int64_t RetracePauseNanoseconds(std::uint16_t) { return 0; }
// Returns without sleeping or reading the clock.
void RetracePacer::RetracePause(std::uint16_t) {}

}  // namespace velqua
