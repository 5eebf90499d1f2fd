# No controlling terminal (setsid): a terminal that another session
# controls (the shell's that started the show) is not the show's, nor the
# kit preview's. Each says so and ends with status 1, drawing nothing and
# leaving the terminal's modes as they were, whether the shell that owns it
# waits for it or reads its next line meanwhile (a background job); with no
# terminal at all it says so too. A terminal nobody controls is still
# taken: the unit tests' pseudo-terminals.
source "$(dirname "$0")/lib.sh"

another="another session controls"
for program in show kit; do
  mkdir -p "$TMP/$program" && cp "$PICTURE" "$TMP/$program/VELQUA.SCR"
  command="setsid -w $VELQUA"
  [ "$program" = kit ] && command="setsid -w $BUILD/velqua-kit scr show $PICTURE"
  CASE_COMMAND="$command" start_case "$program"
  expect_given_back "$program"
  [ "$(exit_status "$program")" = 1 ] || fail "status $(exit_status "$program"), not 1"
  screen_has "$program" "$another" || fail "no word of the other session"
  screen_has "$program" "$MARK_TEXT" && fail "the picture was drawn on another session's terminal"
done

# Under an interactive shell, the show started in a session of its own as
# a background job while the shell reads its next line: the shell's modes
# (stty -g run by the shell before and after) stay the shell's, and it
# still echoes and edits afterwards.
name=interactive
shell_case "$name" "setsid -w env SDL_AUDIODRIVER=dummy bash ./show.sh & sleep 0.5; wait \$!; . ./after.sh"
expect_given_back "$name"
[ "$(exit_status "$name")" = 1 ] || fail "status $(exit_status "$name"), not 1"
screen_has "$name" "$another" || fail "no word of the other session"
screen_has "$name" "$MARK_TEXT" && fail "the picture was drawn under the shell"
tty=$(tty_of "$name")
is_raw "$tty" && fail "the shell's terminal was left raw"
t send-keys -t "$name" "echo typed-after""-the-show" Enter
wait_for 10 "the shell to echo and run a line" screen_has "$name" "typed-after-the-show"

CURRENT=""
none="$TMP/none" && mkdir -p "$none" && cp "$PICTURE" "$none/VELQUA.SCR"
status=0
(cd "$none" && exec setsid -w "$VELQUA" <"$none/VELQUA.SCR" >"$none/out" 2>"$none/err") ||
  status=$?
[ "$status" = 1 ] || fail "no terminal at all: status $status, not 1"
grep -q "no terminal to show on" "$none/err" || fail "no terminal at all: no message"
[ ! -s "$none/out" ] || fail "no terminal at all: standard output has $(cat -v "$none/out")"
echo "no controlling terminal: another session's terminal left alone, or no terminal refused"
