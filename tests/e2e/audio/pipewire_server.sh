# A PipeWire server of one's own with its PulseAudio server, for a test or a
# measurement: the runtime folder, home, configuration and state inside a
# scratch folder, a D-Bus session bus of its own for the session manager,
# WirePlumber, which links the streams (its device monitors off), and one
# null sink (48 kHz, mono, the show's own rate) whose monitor can be
# recorded. The PulseAudio protocol is a module of this server's own
# configuration: Debian's pipewire-pulse cannot sit beside pulseaudio.
# Sourced; then:
#   pipewire_start FOLDER  starts them, exports the variables their clients
#                          need (PulseAudio's and PipeWire's), sets
#                          pipewire_pids; fails when the sink does not come
#   pipewire_stop          stops what was started, by process id
. "$(dirname "${BASH_SOURCE[0]}")/sink_wait.sh"
pipewire_sink=velqua
pipewire_pids=()
# The latency a recorder of the monitor asks for (audio_monitor_record.py).
# Asked for 5 ms, PipeWire sets its whole graph to cycles of 256 frames,
# and under those the server itself loses time on a busy machine (up to
# 80 ms a show, measured), the show's stream with it: at 30 ms the graph
# keeps the cycles the show asks for.
pipewire_record_ms=30

pipewire_config() {  # pipewire_config PULSE_SOCKET
  cat <<CONF
context.properties = {
  core.daemon = true
  core.name = pipewire-0
  default.clock.rate = 48000
  default.clock.allowed-rates = [ 48000 ]
}
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-spa-node-factory }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-access }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-link-factory }
  { name = libpipewire-module-session-manager }
  { name = libpipewire-module-protocol-pulse args = { server.address = [ "unix:$1" ] } }
]
context.objects = [
  { factory = spa-node-factory
    args = { factory.name = support.node.driver node.name = Dummy-Driver
             node.group = pipewire.dummy priority.driver = 20000 } }
  { factory = adapter
    args = { factory.name = support.null-audio-sink node.name = $pipewire_sink
             media.class = Audio/Sink audio.position = [ MONO ] audio.rate = 48000
             object.linger = true priority.session = 1009 priority.driver = 1009 } }
]
CONF
}

pipewire_start() {
  local folder="$1" i
  local config="$folder/config/wireplumber"
  mkdir -p "$folder/runtime" "$folder/home" "$folder/state" "$config/main.lua.d" \
    "$config/bluetooth.lua.d"
  chmod 700 "$folder/runtime"
  export XDG_RUNTIME_DIR="$folder/runtime" PIPEWIRE_RUNTIME_DIR="$folder/runtime"
  export HOME="$folder/home" XDG_CONFIG_HOME="$folder/config" XDG_STATE_HOME="$folder/state"
  export PULSE_RUNTIME_PATH="$folder/runtime/pulse" PULSE_SERVER="unix:$folder/runtime/pulse-native"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$folder/runtime/bus"
  unset PULSE_COOKIE PIPEWIRE_REMOTE
  printf '%s_monitor.enabled = false\n' alsa v4l2 libcamera >"$config/main.lua.d/99-no-devices.lua"
  echo 'bluez_monitor.enabled = false' >"$config/bluetooth.lua.d/99-no-devices.lua"
  pipewire_config "$folder/runtime/pulse-native" >"$folder/pipewire.conf"
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
    >"$folder/dbus.log" 2>&1 &
  pipewire_pids+=($!)
  pipewire -c "$folder/pipewire.conf" >"$folder/pipewire.log" 2>&1 &
  pipewire_pids+=($!)
  for ((i = 0; i < 50; i++)); do
    [ -S "$folder/runtime/pipewire-0" ] && [ -S "$folder/runtime/bus" ] && break
    sleep 0.1
  done
  wireplumber >"$folder/wireplumber.log" 2>&1 &
  pipewire_pids+=($!)
  sink_wait "$pipewire_sink" "${pipewire_pids[1]}" PipeWire "$folder/pipewire.log" \
    "$folder/wireplumber.log" && return 0
  pipewire_stop
  return 1
}

# The session manager first, then the server and the bus.
pipewire_stop() {
  local i
  for ((i = ${#pipewire_pids[@]} - 1; i >= 0; i--)); do
    kill "${pipewire_pids[i]}" 2>/dev/null
    wait "${pipewire_pids[i]}" 2>/dev/null
  done
  pipewire_pids=()
}
