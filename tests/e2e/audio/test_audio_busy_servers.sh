#!/bin/bash
# The tune on a busy machine through real sound servers of the test's own,
# each with a null sink whose monitor is recorded while every core runs a
# busy loop that the test starts and stops by process id: PulseAudio, and
# PipeWire with WirePlumber, through its PulseAudio server and through SDL's
# own pipewire driver. Decided here: each show plays the whole tune and
# ends of itself with status 0, and its recording follows the tune's
# entries edge for edge in order (each dropout the load causes lines the
# tones up again). Where the notes lie against the real clock (the first
# note whole, the last notes within the tune's correction bound of the
# schedule, what the recording itself lost) is printed here and measured
# by `make bench` (bench/audio_under_load.sh, its rows "Sound server on a
# busy machine"), as a busy machine may stop any process for any time.
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../show/show_lib.sh" audio-busy-servers "$1" "$2"
. "$here/pulse_server.sh"
. "$here/pipewire_server.sh"
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (Debian package $2)"; exit 1; }; }
need python3 python3
need pulseaudio pulseaudio
need pactl pulseaudio-utils
need parecord pulseaudio-utils
need pipewire pipewire
need wireplumber wireplumber
need dbus-daemon dbus-daemon

# Dropouts of a loaded machine: each skips an entry or two.
max_glitches=1000  # any number: each lines the tones up again
recorder= loaders=()
stop_load() {
  local pid
  for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${loaders[@]}"; do wait "$pid" 2>/dev/null; done
  loaders=()
}
trap '[ -n "$recorder" ] && kill "$recorder" 2>/dev/null && wait "$recorder"; stop_load;
      pulse_stop; pipewire_stop; tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT

# No figures: no animation holds up the music handler, so the phrases follow
# one another as the kit's simulated show plays them.
cell 1 1 0E "velqua"
cell 12 30 1F "a busy machine"
picture "$work/VELQUA.SCR"
"$build/velqua-kit" tune entries >"$work/entries.txt" || fail "velqua-kit tune entries failed"

# record NAME SOURCE RECORD_MS DRIVER: one show through the server whose
# variables are exported, with the monitor SOURCE recorded at RECORD_MS and
# every core busy.
record() {
  local name=$1 source=$2 record_ms=$3 driver=$4 i
  rm -f "$work/$name".*
  python3 "$here/audio_monitor_record.py" --latency-ms "$record_ms" "$source" \
    "$work/$name.raw" "$work/$name.times" &
  recorder=$!
  until_ 10 test -s "$work/$name.times" || fail "$name: the recorder got nothing from the monitor"
  sleep 0.2
  for ((i = 0; i < $(nproc); i++)); do
    (while :; do :; done) &
    loaders+=($!)
  done
  tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$work" \
    "env -u COLORTERM LC_ALL=C.UTF-8 SDL_AUDIODRIVER=$driver XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' \
     PULSE_RUNTIME_PATH='${PULSE_RUNTIME_PATH:-}' PULSE_SERVER='${PULSE_SERVER:-}' \
     PIPEWIRE_RUNTIME_DIR='${PIPEWIRE_RUNTIME_DIR:-}' HOME='$HOME' \
     '$bin' 2>$name.err; echo \$? >$name.exit; sleep 600"
  until_ 90 ended "$name" || fail "$name: the show did not end at the end of the tune"
  stop_load
  sleep 0.5  # the monitor's last samples
  kill "$recorder" && wait "$recorder"
  recorder=
  tmux_ kill-session -t "$name"
  [ "$(cat "$work/$name.exit" 2>/dev/null)" = 0 ] ||
    fail "$name: exit status $(cat "$work/$name.exit" 2>/dev/null); its errors: $(head -c 4000 "$work/$name.err")"
}

# play NAME SOURCE RECORD_MS DRIVER: the show recorded, as above; then its
# recording against the tune's entries, in order, and the real clock's
# figures for the reader.
play() {
  local name=$1 timing notes
  record "$@"
  python3 "$here/audio_capture_check.py" --glitches "$max_glitches" \
    "$work/$name.raw" "$work/entries.txt" || fail "$name: the recording does not follow the tune"
  timing=$(python3 "$here/audio_monitor_timing.py" "$work/$name.raw" "$work/$name.times")
  notes=$(python3 "$here/audio_onsets.py" "$work/$name.raw" "$work/entries.txt" || true)
  echo "$name (measured, not judged): $notes $(grep '^recording_lost_ms=' <<<"$timing")"
}

# The shows to play: all three unless told fewer (make test plays the
# PulseAudio show: tests/CMakeLists.txt says why).
shows=" ${VELQUA_BUSY_SHOWS:-pulse pipewire pipewire-native} "
wanted() { [[ "$shows" == *" $1 "* ]]; }

if wanted pulse; then
  pulse_start "$work/pulse" || { fail "no PulseAudio server"; finish; }
  play pulse "$pulse_sink.monitor" "$pulse_record_ms" pulseaudio
  pulse_stop
fi
if wanted pipewire || wanted pipewire-native; then
  pipewire_start "$work/pipewire" || { fail "no PipeWire server"; finish; }
  wanted pipewire && play pipewire "$pipewire_sink.monitor" "$pipewire_record_ms" pulseaudio
  wanted pipewire-native &&
    play pipewire-native "$pipewire_sink.monitor" "$pipewire_record_ms" pipewire
  pipewire_stop
fi
finish
