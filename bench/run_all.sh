#!/usr/bin/env bash
# Runs every benchmark and measurement and prints one table of figures, each
# with its aim and the command that reproduces it.
#   bash bench/run_all.sh <bench-build-dir>
# Two whole shows of about 25 s run side by side on a pseudo-terminal: one
# with no sound device (this machine's case), one with SDL's disk driver
# writing the sound to a file for the tone timing.
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
bench="$build/bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/velqua-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
for run in silent disk picture; do
  mkdir -p "$work/$run" && cp "$source/assets/VELQUA.SCR" "$work/$run/"
done

b=${build#"$source"/}  # commands as typed from the source folder
probe_show="$b/bench/velqua_pty_probe show --dir DIR -- $b/velqua"
probe_disk="$b/bench/velqua_pty_probe show --dir DIR --env SDL_AUDIODRIVER=disk --env SDL_DISKAUDIOFILE=DIR/capture.raw -- $b/velqua; $b/bench/velqua_tone_timing DIR/capture.raw"

echo "running two whole shows (about 25 s) and the benchmarks ..." >&2
"$bench/velqua_pty_probe" show --dir "$work/silent" --env SDL_AUDIODRIVER= -- "$build/velqua" \
  >"$work/silent.txt" 2>"$work/silent.err" &
silent=$!
"$bench/velqua_pty_probe" show --dir "$work/disk" --env SDL_AUDIODRIVER=disk \
  --env "SDL_DISKAUDIOFILE=$work/disk/capture.raw" -- "$build/velqua" \
  >"$work/disk.txt" 2>"$work/disk.err" &
disk=$!
"$bench/velqua_bench" --benchmark_format=csv >"$work/bench.csv" 2>"$work/bench.err"
"$bench/velqua_alias_level" >"$work/alias.txt"
"$bench/velqua_tone_timing" --offline >"$work/offline.txt"
wait $silent || { cat "$work/silent.err" >&2; exit 1; }
wait $disk || { cat "$work/disk.err" >&2; exit 1; }
"$bench/velqua_tone_timing" "$work/disk/capture.raw" >"$work/capture.txt" 2>&1 || true
"$bench/velqua_pty_probe" picture --runs 30 --dir "$work/picture" -- "$build/velqua" >"$work/picture.txt"

# The sound server: a PulseAudio server of our own with a null sink, its
# monitor recorded. The picture without figures, so that no animation holds
# the music handler up and two shows' lengths compare.
e2e="$source/tests/e2e"
for run in pulse-start pulse-show nofig-silent; do
  mkdir -p "$work/$run"
  python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read())
d[7::2] = bytes(0x20 if c in (0x3C, 0x3E) else c for c in d[7::2]); open(sys.argv[2], "wb").write(d)' \
    "$source/assets/VELQUA.SCR" "$work/$run/VELQUA.SCR"
done
echo "running the sound server's measurements (about 45 s) ..." >&2
"$bench/velqua_pty_probe" show --dir "$work/nofig-silent" --env SDL_AUDIODRIVER= -- "$build/velqua" \
  >"$work/nofig-silent.txt" 2>&1
(
  . "$e2e/pulse_server.sh"
  recorder=
  trap '[ -n "$recorder" ] && kill "$recorder"; pulse_stop' EXIT
  pulse_start "$work/pulse" || exit 1
  # With nobody else on the sink it keeps its idle block of 2 s, which a new
  # stream waits out.
  for i in 1 2 3 4 5 6 7 8 9 10; do "$bench/velqua_audio_start"; done >"$work/audio-start-idle.txt"
  record() {  # record NAME COMMAND...: the command while the monitor is recorded
    local name="$1"; shift
    python3 "$e2e/audio_monitor_record.py" "$pulse_sink.monitor" "$work/$name.raw" "$work/$name.times" &
    recorder=$!
    until [ -s "$work/$name.times" ]; do sleep 0.05; done
    sleep 0.5
    "$@"
    sleep 2
    kill "$recorder"; wait "$recorder"; recorder=
  }
  record audio-start bash -c "for i in 1 2 3 4 5 6 7 8 9 10; do '$bench/velqua_audio_start'; done \
    >'$work/audio-start.txt'"
  record pulse-start "$bench/velqua_pty_probe" picture --runs 10 --hold-ms 600 \
    --dir "$work/pulse-start" -- "$build/velqua" >"$work/pulse-start.txt"
  grep picture_monotonic_ns_run "$work/pulse-start.txt" >"$work/pulse-start.events"
  python3 "$e2e/audio_monitor_timing.py" "$work/pulse-start.raw" "$work/pulse-start.times" \
    --events "$work/pulse-start.events" >>"$work/pulse-start.txt"
  record pulse-show "$bench/velqua_pty_probe" show --dir "$work/pulse-show" -- "$build/velqua" \
    >"$work/pulse-show.txt"
  "$build/velqua-kit" tune entries >"$work/entries.txt"
  python3 "$e2e/audio_capture_check.py" --glitches 100 "$work/pulse-show.raw" "$work/entries.txt" \
    | sed -n 's/.*glitches=/glitches=/p' >>"$work/pulse-show.txt"
) || echo "the sound server's measurements failed" >&2
median() { sed -n "s/^$1=//p" "$work/${2:-audio-start}.txt" | sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", v[int((NR + 1) / 2)] }'; }

value() { sed -n "s/^$2=//p" "$work/$1.txt"; }
# Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,...
# The figures are wall time (real_time), which counts the system calls.
nanoseconds() { awk -F, -v n="\"$1\"" '$1 == n { printf "%.1f", $3 }' "$work/bench.csv"; }
show_ms() { awk -F, '$1 == "\"BM_WholeShow_Simulated\"" { printf "%.1f", $3 }' "$work/bench.csv"; }
sim_s=$(awk -F, '$1 == "\"BM_WholeShow_Simulated\"" { gsub(/"| s simulated/, "", $8); printf "%.2f", $8 }' "$work/bench.csv")

row() { printf '| %s | %s | %s | `%s` |\n' "$@"; }
echo
echo "| Figure | Measured | Aim | Command |"
echo "|---|---|---|---|"
row "Tone timing, largest error of an entry start (disk capture, $(value capture tone_edges) edges; the stream's tick 0 at its sample $(value capture tone_origin_sample))" \
  "$(value capture tone_error_samples_max) samples" "≤ 1 sample" "$probe_disk"
row "Tone timing, drift first to last entry (disk capture)" "$(value capture tone_drift_samples) samples" \
  "none" "$probe_disk"
row "Tone timing, largest error / drift (offline renderer)" \
  "$(value offline tone_error_samples_max) / $(value offline tone_drift_samples) samples" "≤ 1 / none" \
  "$b/bench/velqua_tone_timing --offline"
for hz in 65 440 2093 4186 7902; do
  row "Worst alias against the fundamental, $hz Hz" "$(value alias "alias_dbc_$hz") dBc" "≤ -70 dBc" \
    "$b/bench/velqua_alias_level"
done
row "Animation frame intervals against their pauses ($(value silent frame_intervals) in $(value silent animations) animations)" \
  "error: median $(value silent frame_interval_error_ms_p50) ms, 90 % within $(value silent frame_interval_error_ms_p90) ms, largest $(value silent frame_interval_error_ms_max) ms; $(value silent frame_intervals_over_1ms) over 1 ms; mean $(value silent frame_interval_error_ms_mean) ms" \
  "within 1 ms each" "$probe_show"
row "Animation frames, error from the animation's first frame (accumulation)" \
  "≤ $(value silent frame_from_first_error_ms_max) ms" "within 1 ms" "$probe_show"
row "Bytes to the terminal per animation frame" \
  "$(value silent frame_bytes_mean) mean, $(value silent frame_bytes_max) max" "≤ 14 mean" "$probe_show"
row "Bytes to the terminal until the whole picture stands" "$(value picture picture_bytes)" "" \
  "$b/bench/velqua_pty_probe picture --runs 30 --dir DIR -- $b/velqua"
row "Process start to the whole picture written, no sound device" \
  "$(value picture picture_ms_median) ms median, $(value picture picture_ms_max) ms max of $(value picture picture_runs)" \
  "≤ 10 ms" "$b/bench/velqua_pty_probe picture --runs 30 --dir DIR -- $b/velqua"
row "CPU time of a whole show against its wall time, no sound device" \
  "$(value silent cpu_percent) % ($(value silent cpu_s) s of $(value silent wall_s) s)" "≤ 2 %" "$probe_show"
row "CPU time of a whole show, SDL disk driver" \
  "$(value disk cpu_percent) % ($(value disk cpu_s) s of $(value disk wall_s) s)" "" "$probe_disk"
row "Peak resident memory of a whole show, no sound device" "$(value silent max_rss_kb) KiB" "" "$probe_show"
row "Whole show on the virtual machine, simulated time" "$(show_ms) ms for $sim_s s of show" "" \
  "$b/bench/velqua_bench --benchmark_filter=WholeShow"
pulse_probe="$b/bench/velqua_pty_probe picture --runs 10 --hold-ms 600 --dir DIR -- $b/velqua, its null sink's monitor recorded (bench/run_all.sh)"
row "Sound server: SDL2 loaded / SDL_Init / device opened / first callback (median of 10, the monitor recorded)" \
  "$(median load_ms) / $(median init_ms) / $(median open_ms) / $(median first_callback_ms) ms; to the first callback $(median to_first_callback_ms) ms" \
  "" "$b/bench/velqua_audio_start"
row "Sound server: closing the device (median of 10), the monitor recorded / nobody else on the sink" \
  "$(median close_ms) / $(median close_ms audio-start-idle) ms" "" "$b/bench/velqua_audio_start"
row "Sound server: the picture standing whole to the tune's first edge on the sink's monitor" \
  "median $(value pulse-start latency_ms_median) ms, largest $(value pulse-start latency_ms_max) ms; $(value pulse-start latency_within_50ms) within 50 ms" \
  "9 of 10 within 50 ms" "$pulse_probe"
row "Sound server: a whole show's length against one without a device (no figures)" \
  "$(value pulse-show wall_s) s against $(value nofig-silent wall_s) s; $(value pulse-show glitches) glitches of the stream" \
  "within 50 ms" "$b/bench/velqua_pty_probe show --dir DIR -- $b/velqua"
row "MusicTick in the middle of an entry" "$(nanoseconds BM_MusicTick_MidEntry) ns" "" \
  "$b/bench/velqua_bench --benchmark_filter=MusicTick"
row "MusicTick taking an entry (with one AppendEntry)" "$(nanoseconds BM_MusicTick_TakeEntry_WithAppend) ns" "" \
  "$b/bench/velqua_bench --benchmark_filter=MusicTick"
row "PollEvents with nothing due" "$(nanoseconds BM_PollEvents_NothingDue) ns" "" \
  "$b/bench/velqua_bench --benchmark_filter=PollEvents"
row "PollKey with no key waiting (virtual keyboard)" "$(nanoseconds BM_PollKey_NoKey) ns" "" \
  "$b/bench/velqua_bench --benchmark_filter=PollKey"
row "PollKey with no key waiting (raw pseudo-terminal)" "$(nanoseconds BM_PollKey_NoKey_Terminal) ns" "" \
  "$b/bench/velqua_bench --benchmark_filter=PollKey"
row "PlayMusic of one phrase (17 notes, background)" "$(nanoseconds BM_PlayMusic_OnePhrase) ns" "" \
  "$b/bench/velqua_bench --benchmark_filter=PlayMusic"
echo
echo "Animation intervals more than 1 ms off (no sound device):"
sed -n 's/^# over 1 ms: /- /p' "$work/silent.txt"
echo
echo "DIR: a folder holding a copy of assets/VELQUA.SCR. Exit status of the shows:" \
  "$(value silent exit_status), $(value disk exit_status). Load average: $(cut -d' ' -f1-3 /proc/loadavg)."
