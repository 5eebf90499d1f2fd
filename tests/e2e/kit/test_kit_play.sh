#!/bin/bash
# velqua-kit mml play on SDL's disk driver standing in for a sound card:
# it plays, Ctrl+C stops it with the device closed, no device is a message.
# Called as: test_kit_play.sh <velqua binary> <build dir>.
set -u
. "$(dirname "$0")/kit_lib.sh"
disk() { env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/capture.raw" "$@"; }

# Three sixteenths at tempo 120: some 0.4 s of 32-bit float samples at
# 48000 Hz, with sound in them.
disk "$kit" mml play "L16 CDE" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "mml play exited $status: $(cat "$work/err")"
[ ! -s "$work/err" ] && [ ! -s "$work/out" ] || fail "mml play wrote: $(cat "$work/out" "$work/err")"
bytes=$(stat -c %s "$work/capture.raw" 2>"$work/stat.err" || echo 0)
[ "$bytes" -ge $((48000 * 4 * 3 / 10)) ] || fail "the capture holds $bytes bytes, not 0.3 s or more"
od -An -tf4 -v "$work/capture.raw" | tr -s ' ' '\n' | grep -q -v -e '^0$' -e '^-0$' -e '^$' ||
  fail "the capture is all silence"

# A refused string plays nothing and says why.
rm -f "$work/capture.raw"
disk "$kit" mml play "T31 C" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "a refused string: status $status"
grep -q "^velqua-kit: T31: tempo below 32 (Illegal function call, error 5, at character 3)$" \
  "$work/err" || fail "a refused string: $(cat "$work/err")"
[ ! -e "$work/capture.raw" ] || fail "a refused string opened the device"

# No driver that SDL can open: a message and status 1.
SDL_AUDIODRIVER=no-such-driver "$kit" mml play C 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "no device: status $status"
grep -q "^velqua-kit: mml play: no sound device could be opened" "$work/err" ||
  fail "no device: $(cat "$work/err")"

SDL_AUDIODRIVER=no-such-driver "$kit" tune play 2>"$work/err"
grep -q "^velqua-kit: tune play: no sound device could be opened" "$work/err" ||
  fail "tune play, no device: $(cat "$work/err")"

# Ctrl+C in the middle of a long tune, and of the show's: stopped, the
# status of SIGINT. Job control keeps SIGINT from being ignored in the
# background job.
set -m
for command in 'mml play T32 L1 CDEFGAB' 'tune play'; do
  rm -f "$work/capture.raw"
  # shellcheck disable=SC2086
  env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/capture.raw" "$kit" $command 2>"$work/err" &
  player=$!
  for _ in $(seq 300); do
    [ -s "$work/capture.raw" ] && break
    sleep 0.1
  done
  [ -s "$work/capture.raw" ] || fail "$command never started"
  kill -INT "$player"
  wait "$player"
  status=$?
  [ "$status" = 130 ] || fail "$command, Ctrl+C: status $status, not 130"
  [ ! -s "$work/err" ] || fail "$command, Ctrl+C: $(cat "$work/err")"
done
set +m

[ "$failures" = 0 ] && echo "kit play: all passed"
[ "$failures" = 0 ]  # a count as the status could wrap, or read as 77 (skipped)
