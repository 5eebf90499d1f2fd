# No controlling terminal (setsid): the show, and the kit's preview, use the
# terminal their standard input and output are on, and give it back; with no terminal at all it
# says so and ends at once with status 1.
source "$(dirname "$0")/lib.sh"

mkdir -p "$TMP/setsid" && cp "$PICTURE" "$TMP/setsid/VELQUA.SCR"
CASE_COMMAND="setsid -w $VELQUA" start_case setsid
wait_for 10 "the picture" screen_has setsid "$MARK_TEXT"
press_until_ended setsid q
expect_given_back setsid
[ "$(exit_status setsid)" = 0 ] || fail "status $(exit_status setsid)"

# The kit's preview takes the same terminal.
CASE_COMMAND="setsid -w $BUILD/velqua-kit scr show $PICTURE" start_case kit
expect_given_back kit
[ "$(exit_status kit)" = 0 ] || fail "kit: status $(exit_status kit)"
screen_has kit "$MARK_TEXT" || fail "kit: no picture"

CURRENT=""
none="$TMP/none" && mkdir -p "$none" && cp "$PICTURE" "$none/VELQUA.SCR"
status=0
(cd "$none" && exec setsid -w "$VELQUA" <"$none/VELQUA.SCR" >"$none/out" 2>"$none/err") ||
  status=$?
[ "$status" = 1 ] || fail "no terminal at all: status $status, not 1"
grep -q "no terminal to show on" "$none/err" || fail "no terminal at all: no message"
[ ! -s "$none/out" ] || fail "no terminal at all: standard output has $(cat -v "$none/out")"
echo "no controlling terminal: shown on the streams' terminal, or refused"
