# A PipeWire server of one's own, for a test or a measurement, with the
# session manager WirePlumber: their runtime folder, home and sockets inside
# a scratch folder, so that they meet no other server or client of this
# machine. One null sink (48 kHz, mono, 32-bit float, the show's format) is
# the only device and the graph's clock. The server speaks PulseAudio's
# protocol as well, from a module loaded by its own configuration (the
# pipewire-pulse package would take the place of PulseAudio's): a client
# reaches it by PULSE_SERVER, or natively (SDL's pipewire driver) by
# PIPEWIRE_RUNTIME_DIR, and its sink's monitor records either way.
# Sourced; then:
#   pipewire_start FOLDER   starts both, exports the variables clients need,
#                           sets pipewire_pid and wireplumber_pid; fails
#                           when the sink does not appear
#   pipewire_stop           stops what was started, by process id
pipewire_sink=velqua
pipewire_pid=
wireplumber_pid=

pipewire_config() {
  cat <<CONF
context.properties = {
  core.daemon = true
  core.name = pipewire-0
  default.clock.rate = 48000
  default.clock.allowed-rates = [ 48000 ]
  support.dbus = false
}
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-spa-node-factory }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-access }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-link-factory }
  { name = libpipewire-module-protocol-pulse
    args = { server.address = [ "unix:native" ] } }
]
context.objects = [
  { factory = metadata args = { metadata.name = default } }
  { factory = adapter
    args = {
      factory.name = support.null-audio-sink
      node.name = $pipewire_sink
      node.description = "velqua test sink"
      media.class = Audio/Sink
      audio.format = F32
      audio.rate = 48000
      audio.channels = 1
      audio.position = [ MONO ]
      node.driver = true
      priority.driver = 30000
      object.linger = true
      monitor.channel-volumes = true
    }
  }
]
CONF
}

pipewire_start() {
  local folder="$1" i
  mkdir -p "$folder/runtime" "$folder/home" "$folder/config"
  chmod 700 "$folder/runtime"
  pipewire_config >"$folder/config/velqua-pipewire.conf"
  export XDG_RUNTIME_DIR="$folder/runtime" PIPEWIRE_RUNTIME_DIR="$folder/runtime"
  export HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config"
  export XDG_STATE_HOME="$folder/home/.state" PULSE_SERVER="unix:$folder/runtime/pulse/native"
  export PULSE_RUNTIME_PATH="$folder/runtime/pulse"
  # No session bus: a client would look for one (and may start one).
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$folder/runtime/no-bus"
  unset PULSE_COOKIE PIPEWIRE_REMOTE DISPLAY
  pipewire -c "$folder/config/velqua-pipewire.conf" >"$folder/pipewire.log" 2>&1 &
  pipewire_pid=$!
  for ((i = 0; i < 50; i++)); do
    [ -S "$folder/runtime/pipewire-0" ] && break
    kill -0 "$pipewire_pid" 2>/dev/null || break
    sleep 0.1
  done
  wireplumber >"$folder/wireplumber.log" 2>&1 &
  wireplumber_pid=$!
  for ((i = 0; i < 100; i++)); do
    pactl list short sinks 2>/dev/null | grep -q "$pipewire_sink" &&
      pactl set-default-sink "$pipewire_sink" 2>/dev/null && return 0
    kill -0 "$pipewire_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the PipeWire server did not come up:" >&2
  cat "$folder/pipewire.log" "$folder/wireplumber.log" >&2 2>/dev/null
  pipewire_stop
  return 1
}

pipewire_stop() {
  local pid
  for pid in "$wireplumber_pid" "$pipewire_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  wireplumber_pid= pipewire_pid=
}
