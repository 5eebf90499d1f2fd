#!/bin/bash
# The tune through a real sound server: a PulseAudio server of the test's
# own with a null sink, its monitor recorded while the show plays in tmux.
# Decided here: the show ends of itself with status 0, no library has
# written on the terminal (the screen is the picture alone), the recording
# follows the tune's entries edge for edge (a loaded machine may glitch
# the stream a few times: each glitch lines the tones up again), and the
# tune's first sound comes after the show's start. How soon it comes and
# how long the show lasts against the schedule are the real clock's:
# printed here, and measured by `make bench` (its rows "Sound server: the
# picture standing whole to the tune's first edge", aim 9 of 10 within
# 50 ms, and "a whole show's length against one without a device", aim
# within 50 ms).
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../show/show_lib.sh" audio-pulse-server "$1" "$2"
. "$here/pulse_server.sh"
for tool in python3 pulseaudio pactl parecord; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
recorder=
trap '[ -n "$recorder" ] && kill "$recorder" 2>/dev/null && wait "$recorder"; pulse_stop;
      tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT

max_glitches=200  # underruns of a loaded machine: each skips an entry or two

# No figures: no animation holds up the music handler, so the phrases follow
# one another as the kit's simulated show plays them.
cell 1 1 0E "velqua"
cell 12 30 1F "a sound server"
picture "$work/VELQUA.SCR"
reference "$work/picture.ref"
show_reference picture "$work/picture.ref"
"$build/velqua-kit" tune entries >"$work/entries.txt" || fail "velqua-kit tune entries failed"

pulse_start "$work/pulse" || { fail "no PulseAudio server"; finish; }

# attempt N: the show through the server with the monitor recorded, and
# every check.
attempt() {
  unset first_sound_ns start_ns end_ns
  python3 "$here/audio_monitor_record.py" "$pulse_sink.monitor" "$work/capture$1.raw" \
    "$work/capture$1.times" &
  recorder=$!
  until_ 10 test -s "$work/capture$1.times" || fail "the recorder got nothing from the monitor"
  sleep 0.5

  tmux_ new-session -d -s "show$1" -x 80 -y 25 -c "$work" \
    "env -u COLORTERM -u SDL_AUDIODRIVER LC_ALL=C.UTF-8 XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' \
     PULSE_RUNTIME_PATH='$PULSE_RUNTIME_PATH' PULSE_SERVER='$PULSE_SERVER' HOME='$HOME' \
     python3 '$here/audio_stamped_run.py' show$1.stamps '$bin'; echo \$? >show$1.exit; sleep 600"
  until_ 90 ended "show$1" || fail "the show did not end at the end of the tune"
  sleep 2  # the recording's clock is read from its end, the sink idle again
  kill "$recorder" && wait "$recorder"
  recorder=
  [ "$(cat "$work/show$1.exit" 2>/dev/null)" = 0 ] ||
    fail "exit status $(cat "$work/show$1.exit" 2>/dev/null)"
  [ "$(plain "show$1")" = "$(plain picture)" ] ||
    fail "the screen is not the picture alone:"$'\n'"$(plain "show$1")"

  python3 "$here/audio_capture_check.py" --glitches "$max_glitches" \
    "$work/capture$1.raw" "$work/entries.txt" || fail "the recording does not follow the tune"
  timing=$(python3 "$here/audio_monitor_timing.py" "$work/capture$1.raw" \
    "$work/capture$1.times") ||
    fail "no sound recorded: $timing"
  eval "$timing"
  eval "$(cat "$work/show$1.stamps" 2>/dev/null)"
  schedule_ms=$(awk '$1 == "Note" || $1 == "Gap" { t += $2 }
                     END { printf "%d", t * 2048000 / 1193180 }' "$work/entries.txt")
  if [ -n "${first_sound_ns:-}" ] && [ -n "${start_ns:-}" ]; then
    start_ms=$(((first_sound_ns - start_ns) / 1000000))
    length_ms=$(((end_ns - start_ns) / 1000000))
    echo "first edge ${start_ms} ms after the show's start; show ${length_ms} ms, schedule ${schedule_ms} ms (measured, not judged)"
    # The recording's clock is an estimate within a sink's block of the
    # true one: a first edge more than that before the show's start says
    # the two clocks disagree, whatever the machine's load.
    [ "$start_ms" -ge -50 ] || fail "the tune started ${start_ms} ms before the show: the clocks disagree"
  else
    fail "no timing: $(cat "$work/show$1.stamps" 2>/dev/null)"
  fi
}

attempt 1
finish
