// The buffers a page's module shares with its page: the bytes the page
// hands in (a file, a picture, the cells being edited) and the last result
// handed out, which the page reads from the module's memory by address and
// length.
#pragma once

#include <emscripten.h>

#include <cstddef>
#include <string>
#include <utility>

#include "console/byte_string.h"

// The three calls a module's page makes of its buffers: PREFIX_input
// (room for the input), PREFIX_result and PREFIX_result_length, over the
// module's one session. Inside extern "C".
#define VELQUA_BUFFER_EXPORTS(prefix, session)            \
  EMSCRIPTEN_KEEPALIVE char* prefix##_input(int length) { \
    return (session).Input(length);                       \
  }                                                       \
  EMSCRIPTEN_KEEPALIVE const char* prefix##_result() {    \
    return (session).result.data();                       \
  }                                                       \
  EMSCRIPTEN_KEEPALIVE int prefix##_result_length() {     \
    return (session).ResultLength();                      \
  }

namespace velqua {

struct ModuleBuffers {
  ByteString input;
  std::string result;

  // Room for `length` bytes of input, to be filled by the page before the
  // call that reads it.
  char* Input(int length) {
    input.assign(static_cast<std::size_t>(length < 0 ? 0 : length), '\0');
    return input.data();
  }
  // The result's length, for the page to read it.
  int Hand(std::string text) {
    result = std::move(text);
    return ResultLength();
  }
  int ResultLength() const { return static_cast<int>(result.size()); }
};

}  // namespace velqua
