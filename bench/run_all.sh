#!/usr/bin/env bash
# Runs every benchmark and measurement and prints one table of figures, each
# with its aim and the command that reproduces it.
#   bash bench/run_all.sh <bench-build-dir>
# Needs the web edition's site (make web). Four whole shows of about 25 s
# run side by side on a pseudo-terminal: one
# with no sound device (this machine's case), one with SDL's dummy driver
# for its length against it, one with SDL's disk driver
# writing the sound to a file for the tone timing, and one of a picture with
# a single figure for the pace of the sampling loop; beside them, keys
# pressed while a picture with no figures is probed.
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
bench="$build/bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/velqua-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
for run in silent dummy disk picture one none; do
  mkdir -p "$work/$run" && cp "$source/assets/VELQUA.SCR" "$work/$run/"
done

b=${build#"$source"/}  # commands as typed from the source folder
probe_show="$b/bench/velqua_pty_probe show --dir DIR -- $b/velqua"
probe_one="$b/bench/velqua_pty_probe show --figures 1 --dir DIR -- $b/velqua"
probe_dummy="$b/bench/velqua_pty_probe show --dir DIR --env SDL_AUDIODRIVER=dummy -- $b/velqua"
probe_key="$b/bench/velqua_pty_probe key --runs 20 --figures 0 --dir DIR -- $b/velqua"
probe_disk="$b/bench/velqua_pty_probe show --dir DIR --env SDL_AUDIODRIVER=disk --env SDL_DISKAUDIOFILE=DIR/capture.raw -- $b/velqua; $b/bench/velqua_tone_timing DIR/capture.raw"

echo "running four whole shows (about 25 s), keys and the benchmarks ..." >&2
"$bench/velqua_pty_probe" show --dir "$work/silent" --env SDL_AUDIODRIVER= -- "$build/velqua" \
  >"$work/silent.txt" 2>"$work/silent.err" &
silent=$!
# Beside it, SDL's dummy driver, whose callbacks come on a clock of their
# own some 5 % fast: the tune keeps its tick's pace all the same.
"$bench/velqua_pty_probe" show --dir "$work/dummy" --env SDL_AUDIODRIVER=dummy -- "$build/velqua" \
  >"$work/dummy.txt" 2>"$work/dummy.err" &
dummy=$!
"$bench/velqua_pty_probe" show --dir "$work/disk" --env SDL_AUDIODRIVER=disk \
  --env "SDL_DISKAUDIOFILE=$work/disk/capture.raw" -- "$build/velqua" \
  >"$work/disk.txt" 2>"$work/disk.err" &
disk=$!
"$bench/velqua_pty_probe" show --figures 1 --dir "$work/one" --env SDL_AUDIODRIVER= -- "$build/velqua" \
  >"$work/one.txt" 2>"$work/one.err" &
one=$!
"$bench/velqua_pty_probe" key --runs 20 --figures 0 --dir "$work/none" --env SDL_AUDIODRIVER= \
  -- "$build/velqua" >"$work/key.txt" 2>"$work/key.err" &
key=$!
"$bench/velqua_bench" --benchmark_format=csv >"$work/bench.csv" 2>"$work/bench.err"
"$bench/velqua_alias_level" >"$work/alias.txt"
if [ -x "$bench/velqua_media_bench" ]; then
  "$bench/velqua_media_bench" --benchmark_format=csv >"$work/media.csv" 2>"$work/media.err"
fi
"$bench/velqua_tone_timing" --offline >"$work/offline.txt"
wait $silent || { cat "$work/silent.err" >&2; exit 1; }
wait $dummy || { cat "$work/dummy.err" >&2; exit 1; }
wait $disk || { cat "$work/disk.err" >&2; exit 1; }
wait $one || { cat "$work/one.err" >&2; exit 1; }
wait $key || { cat "$work/key.err" >&2; exit 1; }
"$bench/velqua_tone_timing" "$work/disk/capture.raw" >"$work/capture.txt" 2>&1 || true
"$bench/velqua_pty_probe" picture --runs 30 --dir "$work/picture" -- "$build/velqua" >"$work/picture.txt"
# A long render's memory: a thousand whole notes at the slowest tempo, some
# 740 MB of WAV, written to a pipe as it is made.
long_notes=$(printf 'CDEFGAB%.0s' $(seq 143))
/usr/bin/time -f '%M %e' -o "$work/render.time" "$build/velqua-kit" mml render -o - "T32 L1" "$long_notes" |
  wc -c >"$work/render.bytes"
read -r render_kb render_s <"$work/render.time"

# The sound server: a PulseAudio server of our own with a null sink, its
# monitor recorded. The picture without figures, so that no animation holds
# the music handler up and two shows' lengths compare.
e2e="$source/tests/e2e/audio"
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
# The web edition: whole shows in headless Chromium on two cores, alone
# (the page's clock is the real one), with the site `make web` built,
# alternated with asciinema-player (from npm, into the script's scratch
# folder) playing the same show's asciicast.
web_show="make web; VELQUA_WEB_SIMULATION=$b/velqua_web_simulation VELQUA_KIT=$b/velqua-kit node bench/web_page_bench.js 3"
echo "running the web edition's whole shows beside asciinema-player (about 2.5 minutes) ..." >&2
VELQUA_WEB_SITE="$source/build-web/site" VELQUA_WEB_SIMULATION="$build/velqua_web_simulation" \
  VELQUA_KIT="$build/velqua-kit" \
  node "$source/bench/web_page_bench.js" 3 >"$work/web.txt" 2>&1 ||
  { echo "the web edition's measurement failed:" >&2; tail -5 "$work/web.txt" >&2; }
web_line=$(sed -n 's/^bench: web: //p' "$work/web.txt")
web_cpu=$(sed -n 's/^bench: web-cpu: //p' "$work/web.txt")
# The site's server (make serve-web) sending a 300 MB file to 8 visitors at once.
node "$source/bench/site_server_memory.js" 300 8 >"$work/site-server.txt" 2>&1 ||
  echo "the site server's measurement failed" >&2
studio_run="make web; VELQUA_WEB_SITE=build-web/site node bench/studio_bench.js"
VELQUA_WEB_SITE="$source/build-web/site" node "$source/bench/studio_bench.js" >"$work/studio.txt" 2>&1 ||
  { echo "the studio's measurement failed:" >&2; tail -5 "$work/studio.txt" >&2; }
studio_line=$(sed -n 's/^bench: studio: //p' "$work/studio.txt")

# Last, as it keeps every core busy: the show through the sound servers on
# a busy machine, three shows each (bench/audio_under_load.sh takes ten
# alone): PulseAudio, PipeWire's PulseAudio server, SDL's pipewire driver.
echo "three shows through each sound server on a busy machine (about 5 minutes) ..." >&2
VELQUA_SKIP_DUMMY=1 bash "$source/bench/audio_under_load.sh" --shows 3 \
  --servers "pulse pipewire-pulse pipewire" "$build" \
  >"$work/under-load.txt" 2>&1 || echo "the busy machine's measurements failed" >&2
# And the tune's WAV played by PipeWire's own clients under the same load:
# what the server loses with no show at all.
echo "three plays of the tune's WAV through each PipeWire server on a busy machine (about 3 minutes) ..." >&2
bash "$source/bench/audio_under_load.sh" --shows 3 --player reference \
  --servers "pipewire-pulse pipewire" "$build" \
  >"$work/under-load-reference.txt" 2>&1 || echo "the reference measurements failed" >&2
under_load() { sed -n "s/^${1:-pulse}: //p" "$work/under-load${2:-}.txt"; }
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
  "≤ 3 ms" "$b/bench/velqua_pty_probe picture --runs 30 --dir DIR -- $b/velqua"
row "CPU time of a start up to the picture, then SIGTERM" "$(value picture picture_run_cpu_ms_median) ms median of 30" "" \
  "$b/bench/velqua_pty_probe picture --runs 30 --dir DIR -- $b/velqua"
row "Passes of the sampling loop per second, between dances (one figure, $(value one probing_gaps) gaps)" \
  "$(value one passes_per_second)" "≥ 20,000" "$probe_one"
row "Probing between two dances, after the last frame's pause ($(value silent probing_gaps) gaps)" \
  "$(value silent probing_gap_ms_mean) ms mean, $(value silent probing_gap_ms_p50) ms median, $(value silent probing_gap_ms_max) ms largest" \
  "< 10 ms mean" "$probe_show"
row "A key pressed between dances to the program's exit ($(value key key_runs) runs)" \
  "$(value key key_exit_ms_median) ms median, $(value key key_exit_ms_max) ms max (to the cleared screen: $(value key key_clear_ms_median) ms median)" \
  "≤ 3 ms" "$probe_key"
row "CPU time of a whole show against its wall time, no sound device" \
  "$(value silent cpu_percent) % ($(value silent cpu_s) s of $(value silent wall_s) s)" "≤ 0.4 %" "$probe_show"
row "SDL's dummy driver: a whole show's length against one with no device, run side by side" \
  "$(value dummy wall_s) s against $(value silent wall_s) s: $(python3 -c "import sys; print(f'{(float(sys.argv[1]) / float(sys.argv[2]) - 1) * 100:+.2f}')" "$(value dummy wall_s)" "$(value silent wall_s)") %" \
  "within 1 %" "$probe_dummy"
row "CPU time of a whole show, SDL disk driver" \
  "$(value disk cpu_percent) % ($(value disk cpu_s) s of $(value disk wall_s) s)" "≤ 1.0 %" "$probe_disk"
row "CPU time of a whole show, one figure (probing most of the time)" \
  "$(value one cpu_percent) % ($(value one cpu_s) s of $(value one wall_s) s)" "" "$probe_one"
row "Peak resident memory of a whole show, no sound device" "$(value silent max_rss_kb) KiB" "" "$probe_show"
row "Peak resident memory of \`velqua-kit mml render\`, T32 L1 and 1001 notes ($(($(cat "$work/render.bytes") / 1000000)) MB of WAV, $render_s s)" \
  "$render_kb KiB" "< 32768 KiB" \
  "/usr/bin/time -v $b/velqua-kit mml render -o - \"T32 L1\" \"\$(printf 'CDEFGAB%.0s' \$(seq 143))\" | wc -c"
row "Whole show on the simulated machine, simulated time" "$(show_ms) ms for $sim_s s of show" "" \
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
schedule_s=$("$build/velqua-kit" tune entries | awk '$1 == "Note" || $1 == "Gap" { t += $2 }
  END { printf "%.3f", t * 2048 / 1193180 }')
row "No sound device: a whole show's length against the tune's schedule (no figures)" \
  "$(value nofig-silent wall_s) s against $schedule_s s: $(python3 -c "import sys; print(f'{(float(sys.argv[1]) / float(sys.argv[2]) - 1) * 100:+.2f}')" "$(value nofig-silent wall_s)" "$schedule_s") %" \
  "within 0.5 %" \
  "$b/bench/velqua_pty_probe show --dir DIR --env SDL_AUDIODRIVER= -- $b/velqua (DIR's picture without figures)"
row "Sound server: a whole show's length against one without a device (no figures)" \
  "$(value pulse-show wall_s) s against $(value nofig-silent wall_s) s; $(value pulse-show glitches) glitches of the stream" \
  "within 50 ms" "$b/bench/velqua_pty_probe show --dir DIR -- $b/velqua"
row "Sound server on a busy machine (a busy loop per core): shows clean note for note, notes out of place, the tune's start after the picture, show length" \
  "$(under_load)" "first note whole; the last notes within 13.7 ms of the schedule; start ≤ 50 ms" "bash bench/audio_under_load.sh --shows 3 --servers pulse $b"
row "The same through PipeWire's PulseAudio server" \
  "$(under_load pipewire-pulse)" "first note whole; the last notes within 13.7 ms of the schedule; start ≤ 50 ms" "bash bench/audio_under_load.sh --shows 3 --servers pipewire-pulse $b"
row "The same through SDL's pipewire driver" \
  "$(under_load pipewire)" "first note whole; the last notes within 13.7 ms of the schedule; start ≤ 50 ms" "bash bench/audio_under_load.sh --shows 3 --servers pipewire $b"
row "No show: the tune's WAV by paplay through PipeWire's PulseAudio server, under the same load" \
  "$(under_load pipewire-pulse -reference)" "as clean as the show" "bash bench/audio_under_load.sh --shows 3 --player reference --servers pipewire-pulse $b"
row "No show: the tune's WAV by pw-play through PipeWire itself, under the same load" \
  "$(under_load pipewire -reference)" "as clean as the show" "bash bench/audio_under_load.sh --shows 3 --player reference --servers pipewire $b"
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
row "The web edition in headless Chromium, a whole show" "${web_line:-not measured}" \
  "site ≤ 120 KB gzip, page ≤ 300 KB; screen changes within 1 ms of the simulated show" "$web_show"
row "The web edition's CPU beside asciinema-player on the same show" "${web_cpu:-not measured}" \
  "ratio ≤ 1" "$web_show"
row "Peak resident memory of the site's server sending a $(value site-server site_server_file_mb) MB file to $(value site-server site_server_clients) visitors at once (idle: $(value site-server site_server_idle_rss_kb) KiB; all sent whole: $(value site-server site_server_sent_whole))" \
  "$(value site-server site_server_peak_rss_kb) KiB" "< 153600 KiB, whatever the file's size" \
  "node bench/site_server_memory.js 300 8"
row "The web studio in headless Chromium: share link, keystroke to screen, weight" "${studio_line:-not measured}" \
  "bundled picture's link ≤ 1,000 characters" "$studio_run"
if [ -s "$work/media.csv" ]; then
  media_ms() { awk -F, -v n="\"$1\"" -v c="$2" '$1 == n { printf "%.1f", $c }' "$work/media.csv"; }
  media_label() { awk -F, -v n="\"$1\"" '$1 == n { gsub(/"/, "", $8); print $8 }' "$work/media.csv"; }
  # The speed from the CPU time: one core's work, whatever else the machine runs.
  for container in WebM Mp4; do
    name="BM_ShowRender/$container/iterations:3"
    cpu=$(media_ms "$name" 4)
    label=$(media_label "$name")
    seconds=${label%% s of show*}
    row "A whole show to video, $container ($label)" \
      "$(media_ms "$name" 3) ms wall, $cpu ms CPU: $(awk -v s="$seconds" -v m="$cpu" 'BEGIN { printf "%.1f", s * 1000 / m }') x real time" \
      "≥ 20 x real time, one core" "$b/bench/velqua_media_bench --benchmark_filter=ShowRender"
  done
  row "The bundled picture to PNG (raster and file)" "$(media_ms BM_ScrPng 3) ms" "" \
    "$b/bench/velqua_media_bench --benchmark_filter=ScrPng"
fi
echo
echo "Animation intervals more than 1 ms off (no sound device):"
sed -n 's/^# over 1 ms: /- /p' "$work/silent.txt"
echo
echo "DIR: a folder holding a copy of assets/VELQUA.SCR. Exit status of the shows:" \
  "$(value silent exit_status), $(value dummy exit_status), $(value disk exit_status), $(value one exit_status). Load average: $(cut -d' ' -f1-3 /proc/loadavg)."
