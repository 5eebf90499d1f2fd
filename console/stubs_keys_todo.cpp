// Temporary definitions so that the tree links while the services are being
// written. Each owner deletes its part of this file as the real one lands.
#include "console/clock_random.h"
#include "console/conversions.h"
#include "console/key_poll.h"
#include "console/music_event.h"
#include "console/music_player.h"
#include "console/note_queue.h"
#include "console/screen_image.h"
#include "console/text_screen.h"
#include "console/variables.h"

namespace velqua {

KeyPoll::KeyPoll(Platform& platform, Lifetime& lifetime) : platform_(platform), lifetime_(lifetime) {}
ByteString KeyPoll::PollKey(std::source_location) { return {}; }
float SecondsSinceMidnight(Clock&) { return 0; }
void RandomGenerator::SeedRandom(double) {}
float RandomGenerator::NextRandom(float) { return 0; }
Conversions::Conversions(Lifetime& lifetime) : lifetime_(lifetime) {}
Real Conversions::FloorReal(Real x) { return x; }
std::int16_t Conversions::RoundToInt16(Real, std::source_location) { return 0; }
void Conversions::AssignString(ByteString& target, ByteString&& source) { target = std::move(source); }
void Conversions::AssignString(ByteString& target, ByteView source) { target = source; }
Ordering Conversions::CompareStrings(ByteView, ByteView) { return Ordering::Equal; }
int Conversions::FirstCharCode(ByteView, std::source_location) { return 0; }

}  // namespace velqua
