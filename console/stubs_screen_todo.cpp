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

TextScreen::TextScreen(Display& display, Lifetime& lifetime) : display_(display), lifetime_(lifetime) {}
void TextScreen::SetColor(Arg16, Arg16, std::source_location) {}
void TextScreen::SetCursor(Arg16, Arg16, Arg16, std::source_location) {}
void TextScreen::PrintText(ByteView) {}
std::int16_t TextScreen::CharAt(std::int16_t, std::int16_t, std::int16_t, std::source_location) { return 32; }
void TextScreen::ClearScreen() {}
void TextScreen::OpenTextScreen() {}
void TextScreen::CloseTextScreen() {}
void TextScreen::StoreByte(int, std::uint8_t) {}
void TextScreen::Show() {}

}  // namespace velqua
