// SDL2's audio functions, loaded at run time with dlopen: the library and
// the fifty-odd libraries it links are loaded only when the audio thread
// asks for them, never on the way to the first picture. SDL's headers give
// the types and signatures only.
#pragma once

#include <SDL.h>

#include <optional>

namespace velqua {

struct SdlAudioLibrary {
  decltype(&SDL_Init) Init;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  // Frees what SDL keeps for the calling thread (its error text); SDL
  // 2.0.16 on, a no-op before.
  decltype(&SDL_TLSCleanup) TlsCleanup;
  // The driver SDL started ("pulseaudio", "dummy", ...); nullptr when the
  // library does not say.
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;

  // Loads the library by file name; nothing when it or one of the functions
  // is missing. The library stays loaded for the rest of the process: the
  // sound servers' libraries it pulls in may leave exit handlers behind.
  static std::optional<SdlAudioLibrary> Load(const char* fileName);
};

// Stops ALSA from printing its errors (eight lines on a machine without a
// sound card) to standard error, which is the terminal. Does nothing when
// ALSA is not installed.
void SilenceAlsaErrors();

}  // namespace velqua
