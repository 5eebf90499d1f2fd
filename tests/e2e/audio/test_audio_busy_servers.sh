#!/bin/bash
# The tune on a busy machine through a real sound server of the test's own,
# PulseAudio, then PipeWire through its PulseAudio server, each with a
# null sink whose monitor is recorded while every core
# runs a busy loop that the test starts and stops by process id. The first
# note is whole: its end and the second note's start lie within 1 ms of
# where the schedule puts them against its first sample heard. The tune
# keeps its own clock: its last notes lie within the tune's correction
# bound of the schedule, whatever dropouts the machine caused on the way
# (the dropouts are printed; how many a show has is measured by
# bench/audio_under_load.sh, as a busy machine may stop any process).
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

# The tune moves on after a dropout once it is behind by more than a
# callback's samples and 2 ms (platform/audio/stream_pacer.h); 1 ms more
# for the recording's own error.
late_bound_ms=13.7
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

# play NAME SINK DRIVER: one show through the server whose variables are
# exported, with the sink's monitor recorded and every core busy; then the
# recording's notes against the schedule.
play() {
  local name=$1 sink=$2 driver=$3 i
  python3 "$here/audio_monitor_record.py" "$sink.monitor" "$work/$name.raw" "$work/$name.times" &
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
     HOME='$HOME' \
     '$bin'; echo \$? >$name.exit; sleep 600"
  until_ 90 ended "$name" || fail "$name: the show did not end at the end of the tune"
  stop_load
  sleep 0.5  # the monitor's last samples
  kill "$recorder" && wait "$recorder"
  recorder=
  [ "$(cat "$work/$name.exit" 2>/dev/null)" = 0 ] ||
    fail "$name: exit status $(cat "$work/$name.exit" 2>/dev/null)"
  local notes first end
  notes=$(python3 "$here/audio_onsets.py" "$work/$name.raw" "$work/entries.txt")
  echo "$name: $notes"
  first=$(sed -n 's/.* first_note_ms=\([-0-9.]*\).*/\1/p' <<<"$notes")
  end=$(sed -n 's/.* end_offset_ms=\([-+0-9.]*\).*/\1/p' <<<"$notes")
  python3 -c "import sys; sys.exit(not 0 <= float(sys.argv[1]) <= 1)" "${first:--1}" ||
    fail "$name: the first note is not whole ($first ms off)"
  python3 -c "import sys; sys.exit(not abs(float(sys.argv[1])) <= float(sys.argv[2]))" \
    "${end:-nan}" "$late_bound_ms" ||
    fail "$name: the tune's last notes lie $end ms off the schedule"
}

pulse_start "$work/pulse" || { fail "no PulseAudio server"; finish; }
play pulse "$pulse_sink" pulseaudio
pulse_stop
pipewire_start "$work/pipewire" || { fail "no PipeWire server"; finish; }
play pipewire "$pipewire_sink" pulseaudio
pipewire_stop
finish
