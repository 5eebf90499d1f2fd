#!/bin/bash
# The show started in the background of an interactive bash (`velqua &`):
# taking raw mode there is itself a stop (TTOU), so the job stops at once,
# neither drawing over the shell nor spinning, and `fg` brings it back raw
# with its picture; one key ends it with the terminal given back.
source "$(dirname "$0")/harden/lib.sh"

name=background
dir="$TMP/$name"
mkdir -p "$dir" && cp "$PICTURE" "$dir/VELQUA.SCR"
printf 'echo $$ >pid\nexec "%s"\n' "$VELQUA" >"$dir/show.sh"
printf 'echo $? >rc\nstty -g >stty.after\nprintf AFTER-MARK\n' >"$dir/after.sh"
t new-session -d -s "$name" -x 80 -y 25 -c "$dir" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
  -e SDL_AUDIODRIVER=dummy -e PS1='$ ' "bash --noprofile --norc -i"
CURRENT=$name
modes_of "$name" >"$dir/modes.before"
t send-keys -t "$name" "stty -g >stty.before" Enter "bash ./show.sh &" Enter

state_of() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null; }
is_stopped() { [ "$(state_of "$1")" = T ]; }
is_running() { local s; s=$(state_of "$1"); [ -n "$s" ] && [ "$s" != T ]; }
is_gone() { [ -z "$(state_of "$1")" ]; }
tty=$(t display -p -t "$name" '#{pane_tty}')
is_raw() { stty -F "$tty" -a | grep -q -- '-isig' && stty -F "$tty" -a | grep -q 'min = 0'; }

wait_for 10 "the pid" has_pid "$name"
pid=$(pid_of "$name")
wait_for 10 "the job started in the background to stop" is_stopped "$pid"
is_raw && fail "a job in the background set the terminal's modes"
screen_has "$name" "$MARK_TEXT" && fail "a job in the background drew its picture"
t send-keys -t "$name" "fg" Enter
wait_for 10 "the job running again" is_running "$pid"
wait_for 10 "raw mode after fg" is_raw
wait_for 10 "the picture after fg" screen_has "$name" "$MARK_TEXT"
t send-keys -t "$name" q
wait_for 10 "the show to end on a key" is_gone "$pid"
t send-keys -t "$name" ". ./after.sh" Enter
expect_given_back "$name"
[ "$(exit_status "$name")" = 0 ] || fail "status $(exit_status "$name")"
echo "started in the background: stopped, then brought back"
