#!/usr/bin/env bash
# Runs every fuzz target at once, each for the given number of seconds, from
# its seed corpus under tests/fuzz/corpus/<target>/. New inputs go to a
# scratch corpus in the build folder; a crash leaves its input there as
# <target>-crash-... and fails the run, as does a target that is not built.
#   bash tests/fuzz/run.sh <fuzz-build-dir> [seconds] [target...]
# Without seconds, FUZZ_SECONDS or 60; without targets, all of them.
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-${FUZZ_SECONDS:-60}}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")" && pwd)

# Target and its longest input in bytes.
declare -A max_len=(
  [fuzz_screen_image]=12000
  [fuzz_music]=1024
  [fuzz_music_refs]=1024
  [fuzz_key_decoder]=256
  [fuzz_art_readers]=20000
  [fuzz_page_picture]=20000
)

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${!max_len[@]}")
for target in "${targets[@]}"; do
  if [ -z "${max_len[$target]:-}" ] || [ ! -x "$build/fuzz/$target" ]; then
    echo "$target: FAILED: no such fuzz target built in $build/fuzz" >&2
    exit 1
  fi
done
work="$build/fuzz-work"
mkdir -p "$work"
pids=()
names=()
for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  mkdir -p "$work/$target.corpus"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${max_len[$target]}" -print_final_stats=1 \
    -artifact_prefix="$work/$target-" \
    "$work/$target.corpus" "$here/corpus/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
  names+=("$target")
done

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
