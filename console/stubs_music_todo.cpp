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

// Sets two members from the arguments and does nothing else; no tone is started here.
NoteQueue::NoteQueue(ToneOutput& tone, Lifetime& lifetime) : tone_(tone), lifetime_(lifetime) {}
// Answers true for any entry and keeps none, so a caller that waits on a false result does not
// wait here.
bool NoteQueue::AppendEntry(EntryKind, std::uint16_t, std::uint16_t, std::source_location) { return true; }
void NoteQueue::StartOutput() {}
// The constant false agrees with the zero counts and the false running() below: the queue shows
// itself idle whatever was appended before.
bool NoteQueue::IsBusy() const { return false; }
void NoteQueue::MusicStartup() {}
void NoteQueue::MusicShutdown() {}
bool NoteQueue::SetQueueLowThreshold(std::int16_t) { return true; }
void NoteQueue::SetQueueLowDetection(bool) {}
bool NoteQueue::TakeQueueLow() { return false; }
// The callback and its context pointer are dropped, so nothing is called back from here.
void NoteQueue::SetOnQueueLow(void (*)(void*), void*) {}
// Hands back a value-initialised ToneState on each tick. As it is noexcept, an exception leaving a
// body put here would end the program.
ToneState NoteQueue::MusicTick() noexcept { return {}; }
int NoteQueue::waitingNotes() const { return 0; }
int NoteQueue::ticksLeft() const { return 0; }
bool NoteQueue::running() const { return false; }
int NoteQueue::lowThreshold() const { return 0; }
// Gives an empty string, not a three-byte reference, and keeps no value; Find below has null for
// any address to match.
ByteString VariableRegistry::Add(VariableValue) { return {}; }
const VariableValue* VariableRegistry::Find(std::uint16_t) const { return nullptr; }
MusicPlayer::MusicPlayer(NoteQueue& queue, Lifetime& lifetime, const VariableRegistry& variables)
    : queue_(queue), lifetime_(lifetime), variables_(variables) {}
void MusicPlayer::PlayMusic(ByteView, std::source_location) {}
MusicEvent::MusicEvent(NoteQueue& queue, Lifetime& lifetime) : queue_(queue), lifetime_(lifetime) {}
// The handler is destroyed on return without having been called.
void MusicEvent::ArmMusicEvent(std::int16_t, std::function<void()>, std::source_location) {}
void MusicEvent::EnableMusicEvent() {}
void MusicEvent::DisableMusicEvent() {}
void MusicEvent::HoldMusicEvent() {}
void MusicEvent::PollEvents() {}
void MusicEvent::LeaveHandler() {}
void MusicEvent::RequestEventPoll() noexcept {}
void MusicEvent::Reset() {}

}  // namespace velqua
