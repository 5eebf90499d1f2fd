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

// [text screen]
TextScreen::TextScreen(Display& display, Lifetime& lifetime) : display_(display), lifetime_(lifetime) {}
// Accepts any arguments: the range checks that raise error 5 are in text_screen.cpp, not in this
// body.
void TextScreen::SetColor(Arg16, Arg16, std::source_location) {}
void TextScreen::SetCursor(Arg16, Arg16, Arg16, std::source_location) {}
void TextScreen::PrintText(ByteView) {}
// 32 is the code of a blank, which CharAt in text_screen.cpp also gives for a cell whose character
// is 0. Here it is the answer for any position and also for a nonzero third argument, which there
// asks for the attribute.
std::int16_t TextScreen::CharAt(std::int16_t, std::int16_t, std::int16_t, std::source_location) { return 32; }
void TextScreen::ClearScreen() {}
void TextScreen::OpenTextScreen() {}
void TextScreen::CloseTextScreen() {}
// The byte is dropped, so Show below has no changed cell to put on the display.
void TextScreen::StoreByte(int, std::uint8_t) {}
void TextScreen::Show() {}

// [keys, clock, random, conversions]
KeyPoll::KeyPoll(Platform& platform, Lifetime& lifetime) : platform_(platform), lifetime_(lifetime) {}
// An empty string on each call, without asking the platform.
ByteString KeyPoll::PollKey(std::source_location) { return {}; }
// The clock is not read. Two readings are equal, so a loop that waits for their difference to grow
// would not end.
float SecondsSinceMidnight(Clock&) { return 0; }
void RandomGenerator::SeedRandom(double) {}
// Gives 0 whatever the argument and whatever seed was passed before.
float RandomGenerator::NextRandom(float) { return 0; }
Conversions::Conversions(Lifetime& lifetime) : lifetime_(lifetime) {}
// Hands the argument back unchanged: 2.5 gives 2.5.
Real Conversions::FloorReal(Real x) { return x; }
std::int16_t Conversions::RoundToInt16(Real, std::source_location) { return 0; }
// Unlike its neighbours this one carries out the assignment. The named parameter is an lvalue, so
// std::move is needed to choose the move assignment over the copy.
void Conversions::AssignString(ByteString& target, ByteString&& source) { target = std::move(source); }
void Conversions::AssignString(ByteString& target, ByteView source) { target = source; }
// Any two strings compare as equal, whatever their lengths or bytes.
Ordering Conversions::CompareStrings(ByteView, ByteView) { return Ordering::Equal; }
// Gives 0 for an empty view as well as for a filled one, and raises no error.
int Conversions::FirstCharCode(ByteView, std::source_location) { return 0; }

// [screen image]
ScreenImage::ScreenImage(FileSystem& files, TextScreen& screen, Lifetime& lifetime)
    : files_(files), screen_(screen), lifetime_(lifetime) {}
// Opens no file, so none of the errors listed in screen_image.h arises, and the screen's cells and
// offScreen_ stay as they were.
void ScreenImage::LoadScreenImage(ByteView, std::source_location) {}

// [music]
NoteQueue::NoteQueue(ToneOutput& tone, Lifetime& lifetime) : tone_(tone), lifetime_(lifetime) {}
// Nothing is stored, which is why the counts below can stay at 0 after a true result.
bool NoteQueue::AppendEntry(EntryKind, std::uint16_t, std::uint16_t, std::source_location) { return true; }
void NoteQueue::StartOutput() {}
bool NoteQueue::IsBusy() const { return false; }
void NoteQueue::MusicStartup() {}
void NoteQueue::MusicShutdown() {}
bool NoteQueue::SetQueueLowThreshold(std::int16_t) { return true; }
void NoteQueue::SetQueueLowDetection(bool) {}
// Reports no low queue, whatever threshold or detection setting was passed to the two methods
// above.
bool NoteQueue::TakeQueueLow() { return false; }
void NoteQueue::SetOnQueueLow(void (*)(void*), void*) {}
ToneState NoteQueue::MusicTick() noexcept { return {}; }
int NoteQueue::waitingNotes() const { return 0; }
int NoteQueue::ticksLeft() const { return 0; }
bool NoteQueue::running() const { return false; }
int NoteQueue::lowThreshold() const { return 0; }
ByteString VariableRegistry::Add(VariableValue) { return {}; }
// Null is the result for any address, so callers take the path for an unknown variable.
const VariableValue* VariableRegistry::Find(std::uint16_t) const { return nullptr; }
MusicPlayer::MusicPlayer(NoteQueue& queue, Lifetime& lifetime, const VariableRegistry& variables)
    : queue_(queue), lifetime_(lifetime), variables_(variables) {}
void MusicPlayer::PlayMusic(ByteView, std::source_location) {}
MusicEvent::MusicEvent(NoteQueue& queue, Lifetime& lifetime) : queue_(queue), lifetime_(lifetime) {}
// Takes the handler by value and lets it go on return; the enable, hold and poll methods below
// have nothing to act on.
void MusicEvent::ArmMusicEvent(std::int16_t, std::function<void()>, std::source_location) {}
void MusicEvent::EnableMusicEvent() {}
void MusicEvent::DisableMusicEvent() {}
void MusicEvent::HoldMusicEvent() {}
void MusicEvent::PollEvents() {}
void MusicEvent::LeaveHandler() {}
void MusicEvent::RequestEventPoll() noexcept {}
void MusicEvent::Reset() {}

}  // namespace velqua
