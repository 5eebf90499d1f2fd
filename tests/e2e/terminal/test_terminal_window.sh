# A smaller window shows the screen's top-left corner and the rest once it
# grows; clearing the screen clears a larger window whole.
source "$(dirname "$0")/lib.sh"

start_driver small end 60 20
await_drawn
[ "$(pane | wc -l)" = 20 ] || fail "the small window scrolled or wrapped"
pane | grep -q Z && fail "a cell beyond the window was drawn"
tm resize-window -x 80 -y 25
has_last_cell() { [ "$(pane | sed -n 25p)" = "$(printf '%79sZ' '')" ]; }
wait_for "the redraw after the resize" has_last_cell
tm send-keys a
await_end
expect_status 0
expect_quiet

start_driver large clear 100 30
await_drawn
tm send-keys c
is_clear() { [ -z "$(pane | tr -d ' \n')" ]; }
wait_for "the whole window cleared" is_clear
tm send-keys d
await_end
expect_status 0
expect_quiet
echo ok
