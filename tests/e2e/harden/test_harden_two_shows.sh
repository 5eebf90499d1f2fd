# Two shows on one terminal: the second finds the first one's raw mode.
# Whichever ends last, the terminal ends up cooked, as the shell needs it,
# never in the raw mode that one show found the other holding.
source "$(dirname "$0")/lib.sh"

picture_case() { mkdir -p "$TMP/$1" && cp "$PICTURE" "$TMP/$1/VELQUA.SCR" && start_case "$1"; }
is_raw() { stty -F "$1" -a | grep -q -- '-icanon'; }
is_gone() { ! kill -0 "$1" 2>/dev/null; }
# A show has saved the terminal's state once it holds the pipe its signal
# handlers wake it by.
has_status() { [ -e "$TMP/$1/rc" ]; }
holds_terminal() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'pipe:'; }

# first_ends: the first show ends first, the second last; second_ends: the
# other way round.
for order in first_ends second_ends; do
  picture_case "$order"
  wait_for 10 "the first show's picture" screen_has "$order" "$MARK_TEXT"
  tty=$(t display -p -t "$order" '#{pane_tty}')
  first=$(pid_of "$order")
  wait_for 10 "the first show's raw mode" is_raw "$tty"
  # The second show, on the same terminal through its standard streams.
  (cd "$TMP/$order" && exec setsid -w env SDL_AUDIODRIVER=dummy "$VELQUA" <"$tty" >"$tty" 2>&1) &
  second=$!
  wait_for 10 "the second show to take the terminal" holds_terminal "$second"
  if [ "$order" = first_ends ]; then
    kill -s TERM "$first"; wait_for 10 "the first show to end" is_gone "$first"
    kill -s TERM "$second"; wait "$second" 2>/dev/null || true
  else
    kill -s TERM "$second"; wait "$second" 2>/dev/null || true
    kill -s TERM "$first"; wait_for 10 "the first show to end" is_gone "$first"
  fi
  # The shell's status file: the second show may have drawn over its mark.
  wait_for 10 "the first show's shell" has_status "$order"
  now=$(stty -F "$tty" -g)
  [ "$now" = "$(cat "$TMP/$order/stty.before")" ] ||
    fail "the terminal was left as $(stty -F "$tty" -a | tr '\n' ' ')"
done
echo "two shows: the terminal ends cooked either way"
