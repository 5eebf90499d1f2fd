# A PulseAudio server of one's own, for a test or a measurement: its runtime
# folder, home and socket inside a scratch folder, so that it can meet no
# other server or client of this machine, and one null sink (48 kHz, mono,
# 32-bit float, the show's own format, so nothing is resampled) whose
# monitor can be recorded. Only the two modules needed are loaded: no
# suspend-on-idle, no device detection.
# Sourced; then:
#   pulse_start FOLDER   starts it, exports the variables its clients need,
#                        sets pulse_pid; fails when it does not answer
#   pulse_stop           stops the server started, by its process id
. "$(dirname "${BASH_SOURCE[0]}")/sink_wait.sh"
pulse_sink=velqua
pulse_pid=
# The latency a recorder of the monitor asks for (audio_monitor_record.py).
pulse_record_ms=5

pulse_start() {
  local folder="$1"
  mkdir -p "$folder/runtime" "$folder/home"
  chmod 700 "$folder/runtime"
  export XDG_RUNTIME_DIR="$folder/runtime" PULSE_RUNTIME_PATH="$folder/runtime/pulse"
  export HOME="$folder/home" PULSE_SERVER="unix:$folder/runtime/pulse/native"
  unset PULSE_COOKIE DBUS_SESSION_BUS_ADDRESS
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=false \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=$pulse_sink rate=48000 channels=1 format=float32le" \
    --log-target=file:"$folder/pulse.log" >"$folder/pulse.out" 2>&1 &
  pulse_pid=$!
  sink_wait "$pulse_sink" "$pulse_pid" PulseAudio "$folder/pulse.out" "$folder/pulse.log" &&
    return 0
  pulse_stop
  return 1
}

pulse_stop() {
  [ -n "$pulse_pid" ] || return 0
  kill "$pulse_pid" 2>/dev/null
  wait "$pulse_pid" 2>/dev/null
  pulse_pid=
}
