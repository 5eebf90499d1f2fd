// Which program serves the PulseAudio protocol here: PulseAudio itself, or
// PipeWire's PulseAudio server, which a client cannot tell apart through
// SDL's pulseaudio driver. Found from the server's socket: the process at
// its other end.
#pragma once

#include <string>

namespace velqua {

// The name (as /proc/PID/comm gives it) of the process listening on the
// PulseAudio socket that a client would use: PULSE_SERVER's first server
// when it is a local socket ("unix:PATH" or a path, a "{machine}" prefix
// allowed), else PULSE_RUNTIME_PATH/native, else XDG_RUNTIME_DIR/pulse/native.
// Empty when there is none, when the server is elsewhere (tcp:), or when
// its process cannot be seen (another namespace, a proxy's, no /proc). Only
// connects and hangs up: nothing is said to the server.
std::string PulseServerProgram();

}  // namespace velqua
