# Job control under a real interactive bash, as a person uses it: the show
# stopped by each stop signal and brought back with `fg`. While stopped the
# shell has the terminal as it was, cursor shown; after `fg` the show is raw
# again, its picture redrawn, and one key ends it. SIGSTOP cannot be caught:
# nothing is given back while stopped, but `fg` still makes the show raw.
# `bg` leaves the show stopped, not drawing over the shell.
source "$(dirname "$0")/lib.sh"

# An interactive bash in each pane; the show is its foreground job. What
# the shell runs after the show is typed once it has ended: a stopped job
# would not hold back the rest of a line.
shell_case() {
  local name=$1 dir="$TMP/$1"
  mkdir -p "$dir" && cp "$PICTURE" "$dir/VELQUA.SCR"
  printf 'echo $$ >pid\nexec "%s"\n' "$VELQUA" >"$dir/show.sh"
  printf 'echo $? >rc\nstty -g >stty.after\nprintf AFTER-MARK\n' >"$dir/after.sh"
  t new-session -d -s "$name" -x 80 -y 25 -c "$dir" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    -e SDL_AUDIODRIVER=dummy -e PS1='$ ' "bash --noprofile --norc -i"
  CURRENT=$name
  modes_of "$name" >"$dir/modes.before"
  t send-keys -t "$name" "stty -g >stty.before" Enter "bash ./show.sh" Enter
}
state_of() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null; }
is_stopped() { [ "$(state_of "$1")" = T ]; }
is_running() { local s; s=$(state_of "$1"); [ -n "$s" ] && [ "$s" != T ]; }
is_gone() { [ -z "$(state_of "$1")" ]; }
tty_of() { t display -p -t "$1" '#{pane_tty}'; }
# The show's raw mode: no signals from keys, reads that return at once (the
# shell's line editor keeps signals and waits for a byte).
is_raw() { stty -F "$1" -a | grep -q -- '-isig' && stty -F "$1" -a | grep -q 'min = 0'; }
is_not_raw() { ! is_raw "$1"; }
shows_picture() { screen_has "$1" "$MARK_TEXT"; }
# The shell clears its screen, so that only a redraw brings the picture back.
clear_under() { t send-keys -t "$1" "clear" Enter; }

cases=(TSTP TTIN TTOU STOP BG)
for name in "${cases[@]}"; do shell_case "$name"; done
for name in "${cases[@]}"; do
  CURRENT=$name
  wait_for 10 "the picture" shows_picture "$name"
  wait_for 10 "the pid" has_pid "$name"
done

for name in "${cases[@]}"; do
  CURRENT=$name
  pid=$(pid_of "$name") tty=$(tty_of "$name")
  signal=$name
  [ "$name" = BG ] && signal=TSTP
  kill -s "$signal" "$pid"
  wait_for 10 "the job to stop" is_stopped "$pid"
  if [ "$signal" != STOP ]; then
    wait_for 10 "the terminal given back while stopped" is_not_raw "$tty"
    [ "$(flag "$name" cursor_flag)" = 1 ] || fail "no cursor while stopped"
  fi
  wait_for 10 "the shell's prompt" screen_has "$name" "Stopped"
  clear_under "$name"
  if [ "$name" = BG ]; then
    t send-keys -t "$name" "bg" Enter
    wait_for 10 "the shell to continue the job" screen_has "$name" "&"
    # The shell tells of the job stopped again at its next prompt.
    stopped_again() { t send-keys -t "$1" Enter && sleep 0.2 && screen_has "$1" "Stopped"; }
    wait_for 10 "the job in the background to stop again" stopped_again "$name"
    is_stopped "$pid" || fail "the job in the background is not stopped"
    is_not_raw "$tty" || fail "a job in the background set the terminal's modes"
    clear_under "$name"
  fi
  t send-keys -t "$name" "fg" Enter
  wait_for 10 "the job running again" is_running "$pid"
  wait_for 10 "raw mode after fg" is_raw "$tty"
  wait_for 10 "the picture redrawn after fg" shows_picture "$name"
done

for name in "${cases[@]}"; do
  CURRENT=$name
  pid=$(pid_of "$name")
  t send-keys -t "$name" q
  wait_for 10 "the show to end on a key" is_gone "$pid"
  t send-keys -t "$name" ". ./after.sh" Enter
  expect_given_back "$name"
  [ "$(exit_status "$name")" = 0 ] || fail "status $(exit_status "$name")"
done
echo "job control: all given back"
