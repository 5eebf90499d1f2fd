// Which program serves the PulseAudio protocol here: PulseAudio itself, or
// PipeWire's PulseAudio server, which a client cannot tell apart through
// SDL's pulseaudio driver. Found from the server's socket: the process at
// its other end, as the kernel names it (SO_PEERCRED). That is the process
// that called listen(), which with socket activation is the service
// manager that made the socket and handed it on, not the server: where
// the peer is no sound server, the processes that hold the listening
// socket are looked at, and a sound server among them is the one.
#pragma once

#include <string>

namespace velqua {

// The name (as /proc/PID/comm gives it) of the process listening on the
// PulseAudio socket that a client would use: PULSE_SERVER's first server
// when it is a local socket ("unix:PATH" or a path, a "{machine}" prefix
// allowed), else PULSE_RUNTIME_PATH/native, else XDG_RUNTIME_DIR/pulse/native.
// Empty when there is none, when the server is elsewhere (tcp:), or when
// its process cannot be seen (another namespace, a proxy's, no /proc). The
// peer's own name when no sound server holds the socket (a server that
// the activator starts only on this first connection, or one whose
// descriptors another user's /proc keeps from us): the caller then
// cannot tell, and takes the server for PulseAudio. Only connects and
// hangs up: nothing is said to the server.
std::string PulseServerProgram();

// Whether a process of this name (/proc/PID/comm) is a sound server:
// PulseAudio's, or PipeWire's (pipewire-pulse, or pipewire itself with its
// PulseAudio module).
bool IsSoundServerProgram(const std::string& name);

}  // namespace velqua
