// Everything the console services need from the machine.
#pragma once

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/streams.h"
#include "platform/tone_output.h"

namespace velqua {

struct Platform {
  Display& display;
  Keyboard& keyboard;
  StandardStreams& streams;
  Clock& clock;
  FileSystem& files;
  Environment& environment;
  ToneOutput& tone;
};

}  // namespace velqua
