// velqua_audio_start [--samples N]: where the time goes from a process
// without SDL to the first callback of an open audio device, step by step,
// as the show's device thread takes them: loading SDL2, SDL_Init, opening
// the device, its first callback after unpausing; then closing it and
// SDL_Quit. Run it once per process (loading is the first step's cost only
// once). Prints name=value lines, times in milliseconds.
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_audio_library.h"
#include "platform/sdl/sdl_tone_output.h"

namespace {

std::int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

double Ms(std::int64_t from, std::int64_t to) {
  return static_cast<double>(to - from) * 1e-6;
}

std::atomic<std::int64_t> firstCallback{0};
std::atomic<int> callbackBytes{0};
std::atomic<int> callbacks{0};

void Callback(void*, Uint8* stream, int length) {
  std::memset(stream, 0, static_cast<std::size_t>(length));
  std::int64_t expected = 0;
  firstCallback.compare_exchange_strong(expected, Now());
  callbackBytes.store(length);
  callbacks.fetch_add(1);
}

void IgnoreLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

int main(int argc, char** argv) {
  int samples = 512;
  if (argc == 3 && std::strcmp(argv[1], "--samples") == 0) {
    samples = std::stoi(argv[2]);
  }
  const std::int64_t start = Now();
  velqua::SilenceAlsaErrors();
  auto sdl = velqua::SdlAudioLibrary::Load(velqua::SdlToneOutput::kLibraryName);
  const std::int64_t loaded = Now();
  if (!sdl) {
    std::printf("error=no SDL2\n");
    return 1;
  }
  sdl->LogSetOutputFunction(IgnoreLog, nullptr);
  if (sdl->Init(SDL_INIT_AUDIO) != 0) {
    std::printf("error=SDL_Init failed\n");
    return 1;
  }
  const std::int64_t initialised = Now();
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = static_cast<Uint16>(samples);
  wanted.callback = Callback;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device = sdl->OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  const std::int64_t opened = Now();
  if (device == 0) {
    std::printf("error=no device\n");
    return 1;
  }
  auto driverName = reinterpret_cast<const char* (*)()>(
      dlsym(dlopen(velqua::SdlToneOutput::kLibraryName, RTLD_NOW | RTLD_NOLOAD),
            "SDL_GetCurrentAudioDriver"));
  sdl->PauseAudioDevice(device, 0);
  const std::int64_t unpaused = Now();
  while (firstCallback.load() == 0) {
    timespec pause{0, 100'000};
    nanosleep(&pause, nullptr);
  }
  const std::int64_t called = firstCallback.load();
  timespec play{0, 200'000'000};
  nanosleep(&play, nullptr);
  const int callbacksIn200Ms = callbacks.load();
  const char* driver = driverName != nullptr ? driverName() : nullptr;
  const std::int64_t closing = Now();
  sdl->PauseAudioDevice(device, 1);
  sdl->CloseAudioDevice(device);
  const std::int64_t closed = Now();
  sdl->Quit();
  const std::int64_t quit = Now();
  std::printf("callbacks_in_200ms=%d\n", callbacksIn200Ms);
  std::printf("driver=%s\nbuffer_frames=%d\ncallback_bytes=%d\n", driver != nullptr ? driver : "?",
              obtained.samples, callbackBytes.load());
  std::printf("load_ms=%.2f\ninit_ms=%.2f\nopen_ms=%.2f\nfirst_callback_ms=%.2f\n",
              Ms(start, loaded), Ms(loaded, initialised), Ms(initialised, opened),
              Ms(unpaused, called));
  std::printf("to_first_callback_ms=%.2f\nclose_ms=%.2f\nquit_ms=%.2f\n", Ms(start, called),
              Ms(closing, closed), Ms(closed, quit));
  return 0;
}
