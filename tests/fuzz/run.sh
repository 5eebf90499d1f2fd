#!/usr/bin/env bash
# Runs every fuzz target at once, each for the given number of seconds, from
# its seed corpus under tests/fuzz/corpus/<target>/. New inputs go to a
# scratch corpus in the build folder; a crash leaves its input there as
# <target>-crash-... and fails the run.
#   bash tests/fuzz/run.sh <fuzz-build-dir> [seconds]
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

# Target and its longest input in bytes.
declare -A max_len=(
  [fuzz_screen_image]=12000
  [fuzz_music]=1024
  [fuzz_music_refs]=1024
  [fuzz_key_decoder]=256
  [fuzz_art_readers]=20000
)

work="$build/fuzz-work"
mkdir -p "$work"
pids=()
names=()
for target in "${!max_len[@]}"; do
  binary="$build/fuzz/$target"
  [ -x "$binary" ] || continue
  mkdir -p "$work/$target.corpus"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${max_len[$target]}" -print_final_stats=1 \
    -artifact_prefix="$work/$target-" \
    "$work/$target.corpus" "$here/corpus/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
  names+=("$target")
done

if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz targets built in $build/fuzz" >&2
  exit 1
fi

failed=0
for i in "${!pids[@]}"; do
  target=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$')
    echo "$target: ${seconds}s, ${runs:-?} inputs, nothing found"
  else
    failed=1
    echo "$target: FAILED (log: $work/$target.log)"
    tail -n 40 "$work/$target.log"
  fi
done
[ $failed -eq 0 ] && echo "fuzz: ${#names[@]} targets, nothing found"
exit $failed
