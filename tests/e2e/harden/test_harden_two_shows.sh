# Two shows on one terminal: the second finds the first one's raw mode.
# Whichever ends last, the terminal ends up cooked, as the shell needs it,
# never in the raw mode that one show found the other holding. Every wait is
# for a state that comes however slow a loaded machine (or the sanitizers)
# makes the shows, so none has a time limit of its own. A show also ends of
# itself: at the tune's end, or on the terminal's answer to the other show's
# cursor query, read as a key once its own query is long past. A try whose
# shows did not end in the order asked is played again.
source "$(dirname "$0")/lib.sh"

TRIES=3

# Two shows in one process group of the pane's own session (a script's
# background job, no job control): both in the terminal's foreground, both
# its own. The second waits for the test's go, then takes the terminal
# through the streams it is given.
picture_case() {
  mkdir -p "$TMP/$1" && cp "$PICTURE" "$TMP/$1/VELQUA.SCR"
  cat >"$TMP/$1/two.sh" <<TWO
tty=\$(tty)
(
  while [ ! -e go-second ]; do sleep 0.01; done
  exec env SDL_AUDIODRIVER=dummy "$VELQUA" <"\$tty" >"\$tty" 2>&1
) &
echo \$! >second.pid
exec "$VELQUA"
TWO
  CASE_COMMAND="bash ./two.sh" start_case "$1"
}
is_raw() { stty -F "$1" -a | grep -q -- '-icanon'; }
# Not yet ended: a zombie has ended, though not yet been waited for (the
# second show is the first's child, which never waits for it), unlike
# lib.sh's is_gone.
is_alive() { local state; state=$(state_of "$1"); [ -n "$state" ] && [ "$state" != Z ]; }
is_gone() { ! is_alive "$1"; }
has_status() { [ -e "$TMP/$1/rc" ]; }
# The show, not the shell or setsid that start it, has read the terminal's
# settings and handles TERM: the kill then finds it holding the terminal.
handles_term() {
  local caught
  [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$VELQUA" ] || return 1
  caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) && [ -n "$caught" ] &&
    (((16#$caught >> (15 - 1)) & 1))
}
ready_or_gone() { handles_term "$1" || is_gone "$1"; }

# end_in_turn EARLY LATE: asks EARLY to end, then LATE once EARLY has ended.
# Fails when either had ended before it was asked.
end_in_turn() {
  local early=$1 late=$2 kept=0
  is_alive "$early" && is_alive "$late" || kept=1
  kill -s TERM "$early" 2>/dev/null || kept=1
  wait_on "the show asked first to end" is_gone "$early"
  is_alive "$late" || kept=1
  kill -s TERM "$late" 2>/dev/null || kept=1
  wait_on "the show asked last to end" is_gone "$late"
  return "$kept"
}

# play ORDER CASE: one try; fails when the shows did not end in ORDER
# (first_ends: the first show ends first; second_ends: the other way round).
# Whatever the order, the terminal must end cooked.
play() {
  local order=$1 name=$2 tty first second in_order=0
  picture_case "$name"
  wait_on "the first show's picture" screen_has "$name" "$MARK_TEXT"
  tty=$(tty_of "$name")
  first=$(pid_of "$name")
  wait_on "the first show's raw mode" is_raw "$tty"
  # The second show, on the same terminal through its standard streams.
  wait_on "the second show's pid" test -s "$TMP/$name/second.pid"
  second=$(cat "$TMP/$name/second.pid")
  touch "$TMP/$name/go-second"
  wait_on "the second show to take the terminal" ready_or_gone "$second"
  if [ "$order" = first_ends ]; then
    end_in_turn "$first" "$second" || in_order=1
  else
    end_in_turn "$second" "$first" || in_order=1
  fi
  # The shell's status file: the second show may have drawn over its mark.
  wait_on "the first show's shell" has_status "$name"
  [ "$(stty -F "$tty" -g)" = "$(cat "$TMP/$name/stty.before")" ] ||
    fail "the terminal was left as $(stty -F "$tty" -a | tr '\n' ' ')"
  return "$in_order"
}

for order in first_ends second_ends; do
  for ((try = 1; ; try++)); do
    play "$order" "${order}_$try" && break
    echo "$order, try $try: a show ended of itself first" >&2
    ((try < TRIES)) || fail "$order: in $TRIES tries a show ended of itself before it was asked"
  done
done
echo "two shows: the terminal ends cooked either way"
