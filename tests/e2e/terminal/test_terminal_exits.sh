# The other ways out: a run-time error with its report and key prompt, the
# end of a redirected standard input, and Ctrl+C when the keys come from a
# redirected input (the terminal's keys are nobody's then).
source "$(dirname "$0")/lib.sh"

start_driver error error
await_drawn
tm send-keys e
has_prompt() { pane | grep -q 'Hit any key to return to system'; }
wait_for "the key prompt" has_prompt
pane | grep -q '^Illegal function call in module VELQUA   at address ' || fail "no error report"
# Keys typed before the prompt waits are discarded: type until one is taken.
for attempt in $(seq 50); do
  tm send-keys f
  for i in $(seq 10); do
    has_ended && break 2
    sleep 0.02
  done
done
await_end
expect_status 5
expect_quiet
expect_given_back

start_driver redirected end 80 25 "" "</dev/null"
await_end
expect_status 0
expect_quiet
cmp -s "$RUN/before" "$RUN/after" || fail "terminal settings changed"
[ "$(cursor_flag)" = 1 ] || fail "cursor not shown"

start_driver interrupted end 80 25 "sleep 600 |"
await_drawn
tm send-keys C-c
await_end
expect_status 130
expect_quiet
expect_given_back
echo ok
