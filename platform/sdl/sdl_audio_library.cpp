/*
 * Looks functions up by name in libraries opened at run time, filling a table of SDL calls and
 * quieting ALSA. Load yields a table only if each required function was found; the two optional
 * ones get substitutes, so callers need no null checks.
 */
#include "platform/sdl/sdl_audio_library.h"

#include <dlfcn.h>

namespace velqua {

namespace {

// The cast takes the caller's pointer type on trust, as dlsym gives a bare address; a missing name
// leaves function null.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The signature of ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::optional<SdlAudioLibrary> SdlAudioLibrary::Load(const char* fileName) {
  // RTLD_NOW makes unresolved functions fail here, not at a later call; RTLD_LOCAL keeps the
  // library's symbols out of other libraries' lookups.
  void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    return std::nullopt;
  }
  SdlAudioLibrary sdl{};
  const bool complete = Resolve(library, "SDL_Init", sdl.Init) &&
                        Resolve(library, "SDL_Quit", sdl.Quit) &&
                        Resolve(library, "SDL_SetHint", sdl.SetHint) &&
                        Resolve(library, "SDL_LogSetOutputFunction", sdl.LogSetOutputFunction) &&
                        Resolve(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
                        Resolve(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
                        Resolve(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice);
  if (!complete) {
    return std::nullopt;
  }
  if (!Resolve(library, "SDL_TLSCleanup", sdl.TlsCleanup)) {
    sdl.TlsCleanup = [] {};
  }
  if (!Resolve(library, "SDL_GetCurrentAudioDriver", sdl.GetCurrentAudioDriver)) {
    // TraitsOf turns null into an empty name, which matches no known driver and so counts as a
    // real device that may rewind.
    sdl.GetCurrentAudioDriver = []() -> const char* { return nullptr; };
  }
  return sdl;
}

void SilenceAlsaErrors() {
  // The handler is process-wide state of libasound, which SDL loads by the
  // same name and so shares; the library stays loaded with it.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) {
    return;
  }
  AlsaSetErrorHandler setHandler = nullptr;
  if (Resolve(alsa, "snd_lib_error_set_handler", setHandler)) {
    setHandler(IgnoreAlsaError);
  }
}

}  // namespace velqua
