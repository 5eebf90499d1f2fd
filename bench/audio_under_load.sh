#!/usr/bin/env bash
# The tune through a real sound server on a busy machine: dropouts per show,
# the tune's start after the picture, and the show's length against a show
# with no device; and SDL's dummy driver's show length against the same.
#   bash bench/audio_under_load.sh [--shows N] [--load N] [--binary FILE]
#        [--servers "pulse pipewire-pulse pipewire"] [--player show|reference]
#        <bench-build-dir>
# Sound servers of our own, PulseAudio, and PipeWire with WirePlumber (its
# PulseAudio server, and SDL's pipewire driver): a null sink's monitor is
# recorded while the show plays a picture without figures on a
# pseudo-terminal. The load is
# N busy loops (default: one per core), started here and stopped by their
# process ids; --load 0 for an idle machine. VELQUA_RECORD_MS sets the
# recorder's latency (by default each server's own, as its script in
# tests/e2e/audio says: 5 ms to PulseAudio, 30 ms to PipeWire).
# Prints one line per show (with what the recording itself lost against
# the clock) and a summary per server; the machine's load average is
# printed with them. --player reference plays the tune's WAV (velqua-kit
# tune render) with the server's own client in place of the show (paplay
# through the PulseAudio protocol, pw-play through PipeWire's own), under
# the same recorder and load: what the server and the machine lose with no
# show at all; it has no picture, so no start after it.
set -euo pipefail
shows=10 load=$(nproc) servers="pulse pipewire-pulse pipewire" binary= silent_s=none player=show
while [ $# -gt 1 ]; do
  case "$1" in
    --shows) shows=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    --servers) servers=$2; shift 2 ;;
    --player) player=$2; shift 2 ;;
    *) break ;;
  esac
done
build=$(cd "${1:-build-bench}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
e2e="$source/tests/e2e/audio"
velqua=${binary:-$build/velqua}
for tool in pulseaudio pactl parecord python3 pipewire wireplumber dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (packages pulseaudio, pulseaudio-utils, pipewire, wireplumber, dbus-daemon)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/velqua-load.XXXXXX")
recorder= loaders=()
stop_load() { local pid; for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
              for pid in "${loaders[@]}"; do wait "$pid" 2>/dev/null || true; done; loaders=(); }
trap '[ -n "$recorder" ] && kill "$recorder" 2>/dev/null; stop_load; pulse_stop; pipewire_stop; [ -n "${VELQUA_KEEP:-}" ] || rm -rf "$work"' EXIT
. "$e2e/pulse_server.sh"
. "$e2e/pipewire_server.sh"

# The picture without figures: no animation holds the music handler up.
python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read())
d[7::2] = bytes(0x20 if c in (0x3C, 0x3E) else c for c in d[7::2]); open(sys.argv[2], "wb").write(d)' \
  "$source/assets/VELQUA.SCR" "$work/VELQUA.SCR"
"$build/velqua-kit" tune entries >"$work/entries.txt"
case $player in
  show) ;;
  reference) "$build/velqua-kit" tune render -o "$work/tune.wav"; VELQUA_SKIP_DUMMY=1 ;;
  *) echo "no player $player (show or reference)" >&2; exit 1 ;;
esac
probe() {  # probe NAME ENV...: one show on a pseudo-terminal
  local name=$1; shift
  mkdir -p "$work/$name" && cp "$work/VELQUA.SCR" "$work/$name/"
  local env=() e
  for e in "$@"; do env+=(--env "$e"); done
  "$build/bench/velqua_pty_probe" show --dir "$work/$name" "${env[@]}" -- "$velqua" >"$work/$name.txt"
}
# reference NAME DRIVER: the tune's WAV played by the server's own client,
# asking what the show asks (60 ms of the PulseAudio server, cycles of its
# 512 frames of PipeWire); its wall time as the show's is.
reference() {
  local name=$1 start end
  start=$(date +%s.%N)
  case $2 in
    pulseaudio) paplay --latency-msec=60 "$work/tune.wav" ;;
    pipewire) pw-play --latency=512 "$work/tune.wav" ;;
  esac
  end=$(date +%s.%N)
  echo "wall_s=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$start" "$end")" \
    >"$work/$name.txt"
}
value() { sed -n "s/^$2=//p" "$work/$1.txt" | head -1; }
start_load() {
  local i
  for ((i = 0; i < load; i++)); do (while :; do :; done) & loaders+=($!); done
}

if [ -z "${VELQUA_SKIP_DUMMY:-}" ]; then
start_load
probe silent SDL_AUDIODRIVER=no-such-driver
probe dummy SDL_AUDIODRIVER=dummy
silent_s=$(value silent wall_s) dummy_s=$(value dummy wall_s)
echo "no device: show ${silent_s} s; dummy driver: ${dummy_s} s ($(python3 -c "print(f'{($dummy_s / $silent_s - 1) * 100:+.2f}')") %), load $(cut -d' ' -f1 /proc/loadavg)"
stop_load
fi

for server in $servers; do
  case $server in
    pulse) pulse_start "$work/$server-server" >/dev/null; sink=$pulse_sink driver=pulseaudio
      record_ms=${VELQUA_RECORD_MS:-$pulse_record_ms} ;;
    pipewire-pulse|pipewire)
      pipewire_start "$work/$server-server" >/dev/null; sink=$pipewire_sink driver=${server#*-}
      record_ms=${VELQUA_RECORD_MS:-$pipewire_record_ms}
      [ "$driver" = pulse ] && driver=pulseaudio ;;
    *) echo "no server $server" >&2; exit 1 ;;
  esac
  start_load
  clean=0 whole=0 dropouts=0 lossy=0 latencies=() lengths=() ends=()
  for ((show = 1; show <= shows; show++)); do
    name="$server-$show"
    python3 "$e2e/audio_monitor_record.py" --latency-ms "$record_ms" "$sink.monitor" "$work/$name.raw" "$work/$name.times" &
    recorder=$!
    until [ -s "$work/$name.times" ]; do sleep 0.05; done
    sleep 0.5
    if [ "$player" = show ]; then probe "$name" "SDL_AUDIODRIVER=$driver"; else reference "$name" "$driver"; fi
    sleep 2
    kill "$recorder"; wait "$recorder" || true; recorder=
    events=()
    if grep picture_monotonic_ns "$work/$name.txt" >"$work/$name.events"; then
      events=(--events "$work/$name.events")
    fi
    onsets=$(python3 "$e2e/audio_onsets.py" "$work/$name.raw" "$work/entries.txt" || true)
    timing=$(python3 "$e2e/audio_monitor_timing.py" "$work/$name.raw" "$work/$name.times" "${events[@]}")
    start=$(sed -n 's/^latency_ms_run=//p' <<<"$timing")
    lost=$(sed -n 's/^recording_lost_ms=//p' <<<"$timing")
    kept=$(sed -n 's/^recording_kept_clock=//p' <<<"$timing")
    misses=$(sed -n 's/.*misses=\([-0-9]*\).*/\1/p' <<<"$onsets")
    [ "$misses" = 0 ] && clean=$((clean + 1))
    # A recording that lost time against the clock moves every note after
    # the loss: it cannot judge the show (as in the busy machine's test).
    [ "$kept" = 0 ] && lossy=$((lossy + 1))
    # Where the tune's last notes lie against the schedule (audio_onsets.py's
    # end_offset_ms), in the recordings that kept the clock: the tune moves
    # on after a dropout once it is behind by more than a callback's samples
    # and 2 ms (platform/audio/stream_pacer.h), so 13.7 ms at most with the
    # recording's own 1 ms.
    end=$(sed -n 's/.* end_offset_ms=\([-+0-9.]*\).*/\1/p' <<<"$onsets")
    [ "$kept" = 1 ] && [ -n "$end" ] && ends+=("${end#[-+]}")
    python3 -c "import sys; sys.exit(not 0 <= float(sys.argv[1]) <= 1)" \
      "$(sed -n 's/.*first_note_ms=\([-0-9.]*\).*/\1/p' <<<"$onsets")" 2>/dev/null && whole=$((whole + 1))
    dropouts=$((dropouts + (misses > 0 ? misses : 0)))
    latencies+=("${start:-nan}") lengths+=("$(value "$name" wall_s)")
    echo "$server $player $show: $onsets start_after_picture_ms=${start:-none} recording_lost_ms=${lost:-none} show_s=$(value "$name" wall_s) load=$(cut -d' ' -f1 /proc/loadavg)"
  done
  stop_load
  pulse_stop
  pipewire_stop
  range=$(printf '%s\n' "${lengths[@]}" | sort -g | sed -n '1p;$p' | paste -sd- -)
  end_max=$(printf '%s\n' "${ends[@]}" | sort -g | tail -1)
  if [ "$player" = show ]; then
    printf '%s: %d of %d shows clean, %d notes out of place, the first note whole in %d; %d recordings lost time against the clock; the last notes off the schedule by %s ms at most in the %d that kept it; start after picture max %s ms; show length %s against %s s with no device\n' \
      "$server" "$clean" "$shows" "$dropouts" "$whole" "$lossy" "${end_max:-none}" "${#ends[@]}" \
      "$(printf '%s\n' "${latencies[@]}" | sort -g | tail -1)" "$range" "$silent_s"
  else
    printf '%s: %d of %d plays clean, %d notes out of place, the first note whole in %d; %d recordings lost time against the clock; play length %s s\n' \
      "$server" "$clean" "$shows" "$dropouts" "$whole" "$lossy" "$range"
  fi
done
