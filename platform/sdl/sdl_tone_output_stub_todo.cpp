// Temporary: replaced by the SDL2 output and the silent timer thread.
#include "platform/sdl/sdl_tone_output.h"

namespace velqua {

struct SdlToneOutput::Impl {};
SdlToneOutput::SdlToneOutput() = default;
SdlToneOutput::~SdlToneOutput() = default;
void SdlToneOutput::Open(TickClient&) {}
void SdlToneOutput::Wake() {}
void SdlToneOutput::Close() {}
void SdlToneOutput::AwaitTick() {}

}  // namespace velqua
