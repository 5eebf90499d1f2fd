// The commands of velqua-kit; each returns its exit status or throws
// UsageError / KitFailure.
#pragma once

#include "kit/cli/kit_command_line.h"
#include "kit/files/output_file.h"
#include "kit/picture/picture_reading.h"

namespace velqua {

// Binary output, to a terminal only with --force.
inline OutputRequest BinaryOutput(const CommandArguments& arguments) {
  return {.binary = true, .allowTerminal = arguments.Has("--force")};
}

// The picture of a command that draws it (scr to-ans, scr png), read from
// the file: a screen image file shorter than its header is a failure; the
// art's notes are said, and when the loader ends with an error, what `scr
// info` would warn of.
PictureReading ReadPictureToDraw(const std::string& name, PictureUse use, KitStreams& io);

int RunScrFromAns(const CommandArguments& arguments, KitStreams& io);
int RunScrFromXBin(const CommandArguments& arguments, KitStreams& io);
int RunScrFromBin(const CommandArguments& arguments, KitStreams& io);
int RunScrFromText(const CommandArguments& arguments, KitStreams& io);
int RunScrToAns(const CommandArguments& arguments, KitStreams& io);
int RunScrShow(const CommandArguments& arguments, KitStreams& io);
int RunScrInfo(const CommandArguments& arguments, KitStreams& io);
int RunMmlEntries(const CommandArguments& arguments, KitStreams& io);
int RunMmlRender(const CommandArguments& arguments, KitStreams& io);
int RunMmlPlay(const CommandArguments& arguments, KitStreams& io);
int RunTuneEntries(const CommandArguments& arguments, KitStreams& io);
int RunTuneRender(const CommandArguments& arguments, KitStreams& io);
int RunTunePlay(const CommandArguments& arguments, KitStreams& io);
// In a build with the kit's pictures (kit/media).
int RunScrPng(const CommandArguments& arguments, KitStreams& io);
int RunShowRecord(const CommandArguments& arguments, KitStreams& io);
int RunShowGif(const CommandArguments& arguments, KitStreams& io);
// In a build with video as well.
int RunShowRender(const CommandArguments& arguments, KitStreams& io);

}  // namespace velqua
