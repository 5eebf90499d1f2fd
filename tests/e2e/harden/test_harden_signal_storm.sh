#!/bin/bash
# Storms of job-control signals: stops and continues in quick succession,
# with resizes and broken pipes among them. Every storm ends with a
# continue, so the show must be running after each one, whatever stop was
# being handled when that continue came, and a key still ends it with the
# terminal given back.
source "$(dirname "$0")/lib.sh"

STORMS=${VELQUA_STORMS:-300}
mkdir -p "$TMP/storm" && cp "$PICTURE" "$TMP/storm/VELQUA.SCR"
CASE_ENV=SDL_AUDIODRIVER=dummy start_case storm
wait_for 10 "the picture" shows_bundled_picture storm
pid=$(pid_of storm)
# running_within TENTHS PID: whether the process is running, or runs again
# within that many tenths of a second (a stop being handled may still be on
# its way out).
running_within() {
  local i
  for ((i = 0; i < $1; i++)); do
    is_running "$2" && return 0
    sleep 0.1
  done
  is_running "$2"
}

stopped=0
for ((storm = 1; storm <= STORMS; storm++)); do
  for signal in WINCH CONT TSTP CONT TTOU CONT TTIN CONT PIPE; do
    kill -s "$signal" "$pid"
  done
  [ -n "$(state_of "$pid")" ] || fail "the show died in storm $storm"
  if ! running_within 50 "$pid"; then
    stopped=$((stopped + 1))
    kill -s CONT "$pid"  # to go on with the next storm
  fi
done
echo "signal storms: stopped for good after $stopped of $STORMS"
[ "$stopped" = 0 ] || fail "the show was left stopped after $stopped of $STORMS storms"
wait_for 10 "the picture after the storms" shows_bundled_picture storm
press_until_ended storm q
expect_given_back storm
[ "$(exit_status storm)" = 0 ] || fail "exit status $(exit_status storm)"
