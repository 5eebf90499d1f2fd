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

ScreenImage::ScreenImage(FileSystem& files, TextScreen& screen, Lifetime& lifetime)
    : files_(files), screen_(screen), lifetime_(lifetime) {}
void ScreenImage::LoadScreenImage(ByteView, std::source_location) {}

}  // namespace velqua
