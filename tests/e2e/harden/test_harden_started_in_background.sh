#!/bin/bash
# The show started in the background of an interactive bash (`velqua &`):
# taking raw mode there is itself a stop (TTOU), so the job stops at once,
# neither drawing over the shell nor spinning, and `fg` brings it back raw
# with its picture; one key ends it with the terminal given back.
source "$(dirname "$0")/lib.sh"

name=background
shell_case "$name" "bash ./show.sh &"
tty=$(tty_of "$name")
wait_for 10 "the pid" has_pid "$name"
pid=$(pid_of "$name")
wait_for 10 "the job started in the background to stop" is_stopped "$pid"
is_raw "$tty" && fail "a job in the background set the terminal's modes"
screen_has "$name" "$MARK_TEXT" && fail "a job in the background drew its picture"
t send-keys -t "$name" "fg" Enter
wait_for 10 "the job running again" is_running "$pid"
wait_for 10 "raw mode after fg" is_raw "$tty"
wait_for 10 "the picture after fg" screen_has "$name" "$MARK_TEXT"
t send-keys -t "$name" q
wait_for 10 "the show to end on a key" is_gone "$pid"
t send-keys -t "$name" ". ./after.sh" Enter
expect_given_back "$name"
[ "$(exit_status "$name")" = 0 ] || fail "status $(exit_status "$name")"
echo "started in the background: stopped, then brought back"
