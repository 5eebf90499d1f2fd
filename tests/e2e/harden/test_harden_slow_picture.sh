# A picture that is a FIFO whose writer takes its time: the show reads it
# like a file and runs on it. A writer that stalls keeps the show waiting,
# and a key or a signal still ends it, with the terminal given back.
source "$(dirname "$0")/lib.sh"

writers=()
stop_writers() {
  local pid
  for pid in "${writers[@]}"; do kill "$pid" 2>/dev/null || true; done
  cleanup
}
trap stop_writers EXIT

# fifo_case NAME BYTES-FIRST SECONDS-THEN: a FIFO picture whose writer is
# there before the show, writes the first bytes, and after the pause the
# rest (a negative pause: never). It holds the FIFO open read-write so that
# its open never waits for the show.
fifo_case() {
  local name=$1 first=$2 pause=$3 dir="$TMP/$1"
  mkdir -p "$dir" && mkfifo "$dir/VELQUA.SCR"
  bash -c 'exec 3<>"$1"; head -c "$2" "$3" >&3
           if [ "$4" -lt 0 ]; then exec sleep 3600; fi
           sleep "$4"; tail -c +"$(($2 + 1))" "$3" >&3; exec sleep 3600' \
    writer "$dir/VELQUA.SCR" "$first" "$PICTURE" "$pause" &
  writers+=($!)
  start_case "$name"
}
shows_picture() { screen_has "$1" "$MARK_TEXT"; }

fifo_case slow_header 3 1
fifo_case slow_cells 1007 1
fifo_case stalled_key 1007 -1
fifo_case stalled_TERM 1007 -1

for name in slow_header slow_cells; do
  CURRENT=$name
  wait_for 10 "the picture" shows_picture "$name"
  press_until_ended "$name" q
  expect_given_back "$name"
  [ "$(exit_status "$name")" = 0 ] || fail "status $(exit_status "$name")"
done

# Still waiting for the writer, long after a fast picture would stand.
for name in stalled_key stalled_TERM; do
  CURRENT=$name
  wait_for 10 "the pid" has_pid "$name"
  ! [ -e "$TMP/$name/rc" ] || fail "the show did not wait for the writer"
done

# A key: the read ends with what came; the cells read stand, and the report
# is that of a picture cut short.
CURRENT=stalled_key
t send-keys -t stalled_key q
wait_for 10 "the key prompt" screen_has stalled_key "Hit any key to return to system"
screen_has stalled_key "Bad file mode in module VELQUA   at address " || fail "no report"
screen_has stalled_key "$(sed -n 3p "$SOURCE/assets/velqua.txt")" ||
  fail "the cells read do not stand"
press_until_ended stalled_key Enter
expect_given_back stalled_key
[ "$(exit_status stalled_key)" = 54 ] || fail "status $(exit_status stalled_key)"

CURRENT=stalled_TERM
kill -s TERM "$(pid_of stalled_TERM)"
expect_given_back stalled_TERM
[ "$(exit_status stalled_TERM)" = $((128 + $(kill -l TERM))) ] ||
  fail "status $(exit_status stalled_TERM), not death by SIGTERM"
echo "slow pictures: all read, all given back"
