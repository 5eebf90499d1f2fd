# Every way out of the show gives the terminal back as it was: the stty
# settings, the cursor shown, the modes and title, the default colours.
# The cases run side by side; the longest is the tune playing to its end.
source "$(dirname "$0")/lib.sh"
CRASH="$BUILD/velqua_crash_test"

picture_case() {  # picture_case NAME [REDIRECTIONS]
  mkdir -p "$TMP/$1" && cp "$PICTURE" "$TMP/$1/VELQUA.SCR"
  start_case "$@"
}
shows_picture() { screen_has "$1" "$MARK_TEXT"; }
is_stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }

# Ends the show once it stands: a key, or a signal sent from outside.
picture_case tune_end
picture_case key
for sig in TERM HUP INT QUIT; do picture_case "signal_$sig"; done
picture_case stop_and_continue
mkdir -p "$TMP/error_report"; start_case error_report
picture_case redirected_empty '</dev/null'
printf 'typed ahead' >"$TMP/typed_ahead"
picture_case redirected_file "<$TMP/typed_ahead"
for mode in segv abort throw fpe; do
  # the crash test binary in place of the show: its mode, then its delay
  CASE_COMMAND="$CRASH $mode 700" picture_case "crash_$mode"
done

for name in key signal_TERM signal_HUP signal_INT signal_QUIT stop_and_continue; do
  CURRENT=$name
  wait_for 10 "the picture" shows_picture "$name"
done

press_until_ended key q
expect_given_back key
[ "$(exit_status key)" = 0 ] || fail "a key ended with status $(exit_status key)"

for sig in TERM HUP INT QUIT; do
  kill -s "$sig" "$(pid_of "signal_$sig")"
done
for sig in TERM HUP INT QUIT; do
  expect_given_back "signal_$sig"
  number=$(kill -l "$sig")
  [ "$(exit_status "signal_$sig")" = $((128 + number)) ] ||
    fail "SIG$sig: status $(exit_status "signal_$sig"), not death by the signal"
done

# Stopped: the terminal is the shell's again; continued: raw again and the
# picture redrawn; a key then ends the show as usual.
CURRENT=stop_and_continue
pid=$(pid_of stop_and_continue)
tty=$(t display -p -t stop_and_continue '#{pane_tty}')
kill -s TSTP "$pid"
wait_for 10 "the program to stop" is_stopped "$pid"
[ "$(stty -F "$tty" -g)" = "$(cat "$TMP/stop_and_continue/stty.before")" ] ||
  fail "stty settings not given back while stopped"
[ "$(flag stop_and_continue cursor_flag)" = 1 ] || fail "cursor hidden while stopped"
printf '\033[H\033[2J' >"$tty"  # so that only a redraw brings the picture back
kill -s CONT "$pid"
raw_again() { [ "$(stty -F "$tty" -g)" != "$(cat "$TMP/stop_and_continue/stty.before")" ]; }
wait_for 10 "raw mode after SIGCONT" raw_again
wait_for 10 "the picture redrawn after SIGCONT" shows_picture stop_and_continue
press_until_ended stop_and_continue x
expect_given_back stop_and_continue
[ "$(exit_status stop_and_continue)" = 0 ] || fail "status $(exit_status stop_and_continue)"

CURRENT=error_report
wait_for 10 "the key prompt" screen_has error_report "Hit any key to return to system"
screen_has error_report "File not found in module VELQUA   at address " || fail "no report"
press_until_ended error_report Enter
expect_given_back error_report
[ "$(exit_status error_report)" = 53 ] || fail "status $(exit_status error_report)"

for name in redirected_empty redirected_file; do
  expect_given_back "$name"
  [ "$(exit_status "$name")" = 0 ] || fail "status $(exit_status "$name")"
done

for mode in segv abort throw fpe; do
  expect_given_back "crash_$mode"
  [ "$(exit_status "crash_$mode")" != 0 ] || fail "a crash ($mode) reported success"
done

# Nobody pressed a key: the tune ends the show, the picture stays.
CURRENT=tune_end
wait_for 60 "the end of the tune" has_ended tune_end
expect_given_back tune_end
[ "$(exit_status tune_end)" = 0 ] || fail "status $(exit_status tune_end)"
screen_has tune_end "$MARK_TEXT" || fail "the picture did not stay after the tune"
echo "ways out: all given back"
