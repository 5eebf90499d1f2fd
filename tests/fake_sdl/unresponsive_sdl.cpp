// A stand-in for SDL2's audio functions that behaves like SDL in front of a
// sound server that stops answering, for the tone output's tests. What it
// does is read from UNRESPONSIVE_SDL when SDL_Init is called:
//   "init"   SDL_Init never returns (a socket that nobody serves);
//   "stall"  the device calls back for about a tenth of a second and then
//            no more, and closing it never returns (a stopped server);
//   "manual" the device calls back only when the test calls
//            UnresponsiveSdlCallBack, and never while paused or closed, as
//            SDL's own thread would: the test decides when each comes.
// A call that never returns sleeps for good; the process's end ends it.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kCallbacksBeforeTheStall = 10;

[[noreturn]] void NeverReturn() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::hours(1));
  }
}

bool Mode(const char* name) {
  const char* mode = std::getenv("UNRESPONSIVE_SDL");
  return mode != nullptr && std::strcmp(mode, name) == 0;
}

struct Device {
  SDL_AudioSpec format{};
  std::atomic<bool> paused{true};
  std::thread thread;
  // "manual": one callback at a time, none while paused or closed.
  std::mutex callback;
  bool open = false;
};

Device& TheDevice() {
  static Device device;
  return device;
}

void Play(Device& device) {
  std::vector<Uint8> buffer(static_cast<std::size_t>(device.format.samples) * sizeof(float));
  for (int made = 0; made < kCallbacksBeforeTheStall;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!device.paused.load()) {
      device.format.callback(device.format.userdata, buffer.data(),
                             static_cast<int>(buffer.size()));
      ++made;
    }
  }
  NeverReturn();
}

}  // namespace

extern "C" {

int SDL_Init(Uint32) {
  if (Mode("init")) {
    NeverReturn();
  }
  return 0;
}

void SDL_Quit() {}

SDL_bool SDL_SetHint(const char*, const char*) {
  return SDL_TRUE;
}

void SDL_LogSetOutputFunction(SDL_LogOutputFunction, void*) {}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec* wanted,
                                      SDL_AudioSpec* obtained, int) {
  Device& device = TheDevice();
  device.format = *wanted;
  *obtained = *wanted;
  if (Mode("manual")) {
    const std::lock_guard lock(device.callback);
    device.open = true;
    return 1;
  }
  device.thread = std::thread([&device] { Play(device); });
  device.thread.detach();
  return 1;
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID, int pause) {
  const std::lock_guard lock(TheDevice().callback);  // waits for a callback under way
  TheDevice().paused.store(pause != 0);
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID) {
  if (!Mode("manual")) {
    NeverReturn();
  }
  const std::lock_guard lock(TheDevice().callback);
  TheDevice().open = false;
}

void SDL_TLSCleanup() {}

// For the test, found by name ("manual"): whether the device is open, and
// one callback of a buffer's samples now, on the caller's thread; 1 when
// it was made, 0 when the device is not open or is paused.
int UnresponsiveSdlDeviceOpen() {
  const std::lock_guard lock(TheDevice().callback);
  return TheDevice().open ? 1 : 0;
}

int UnresponsiveSdlCallBack() {
  Device& device = TheDevice();
  const std::lock_guard lock(device.callback);
  if (!device.open || device.paused.load()) {
    return 0;
  }
  std::vector<Uint8> buffer(static_cast<std::size_t>(device.format.samples) * sizeof(float));
  device.format.callback(device.format.userdata, buffer.data(), static_cast<int>(buffer.size()));
  return 1;
}

}  // extern "C"
