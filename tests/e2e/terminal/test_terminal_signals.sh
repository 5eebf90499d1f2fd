# Signals from outside: the terminal is given back, then the driver dies by
# the signal. A job stop gives it back too, and the continued job takes it
# again and draws its picture anew.
source "$(dirname "$0")/lib.sh"

for signal in TERM HUP INT QUIT; do
  start_driver "kill-$signal" end
  await_drawn
  kill -s "$signal" "$(driver_pid)"
  await_end
  expect_status $((128 + $(kill -l "$signal")))
  expect_given_back
done

AS_JOB=1 start_driver stop end
await_drawn
tty=$(tm display -p '#{pane_tty}')
kill -s TSTP "$(driver_pid)"
is_stopped() { [ "$(ps -o stat= -p "$(driver_pid)" | cut -c1)" = T ]; }
wait_for "the stopped job" is_stopped
is_given_back() { [ "$(stty -g <"$tty")" = "$(cat "$RUN/before")" ] && [ "$(cursor_flag)" = 1 ]; }
wait_for "the terminal given back to the stopped job's shell" is_given_back
printf '\e[1;1HXXXXX' >"$tty"  # the shell writes over the picture meanwhile
kill -s CONT "$(driver_pid)"
is_taken_again() { is_drawn && [ "$(stty -g <"$tty")" != "$(cat "$RUN/before")" ]; }
wait_for "raw mode and the picture again" is_taken_again
tm send-keys x
await_end
expect_status 0
expect_quiet
expect_given_back
[ "$(cat "$RUN/log")" = "120 0" ] || fail "key after the stop: $(cat "$RUN/log")"
echo ok
