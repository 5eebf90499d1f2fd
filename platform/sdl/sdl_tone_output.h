// Tone output on real audio through SDL2, or, when no device can be opened,
// the same ticks on a silent timer thread.
#pragma once

#include <memory>

#include "platform/tone_output.h"

namespace velqua {

class SdlToneOutput final : public ToneOutput {
 public:
  // The SDL2 library to load; a name that does not load gives the silent
  // time base (tests use that).
#if defined(__APPLE__)
  static constexpr const char* kLibraryName = "libSDL2-2.0.0.dylib";
#else
  static constexpr const char* kLibraryName = "libSDL2-2.0.so.0";
#endif

  explicit SdlToneOutput(const char* libraryName = kLibraryName);

  // Whether the SDL2 library loads, with the audio functions the output
  // uses. Once loaded it stays, as the output's own load keeps it.
  static bool LibraryInstalled(const char* libraryName = kLibraryName);
  ~SdlToneOutput() override;
  SdlToneOutput(const SdlToneOutput&) = delete;
  SdlToneOutput& operator=(const SdlToneOutput&) = delete;

  // Returns at once. A thread of its own loads and starts SDL2 beside the
  // picture, and opens the device when the ticks are first wanted (Wake or
  // AwaitTick), so that the tune's first tick is the device's first sample.
  // The ticks start when the device plays, or, when no device could be
  // opened within kDeviceWaitMilliseconds of their being wanted, on the
  // silent time base. Until then ticks wait: the tune starts late rather
  // than with silent notes.
  void Open(TickClient& client) override;
  void Wake() override;
  // Stops the ticks, lets the device play out the sound of the ticks that
  // ran (a buffer or two, some 20 ms) and closes it; waits for a device open
  // still under way. A sound library that holds its calls longer than about
  // half a second is left behind on its thread (LeftWorkBehind), and later
  // Opens run the silent time base.
  void Close() override;
  void AwaitTick() override;

  // Whether a Close left a thread inside the sound library. Such a thread
  // may be in the middle of anything the library does, so the process is
  // best ended without running the libraries' exit code (_exit).
  bool LeftWorkBehind() const;

  // Which time base runs the ticks.
  enum class TimeBase { None, Device, Silent };
  TimeBase timeBase() const;

  static constexpr int kDeviceWaitMilliseconds = 1000;

 private:
  struct Impl;
  bool leftBehind_ = false;
  std::shared_ptr<Impl> impl_;
};

}  // namespace velqua
