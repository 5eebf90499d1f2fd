#!/bin/bash
# The terminal's modes changed under the show from another shell (`stty
# sane` sends no signal): the show takes raw mode back, so a key with no
# Enter still stops it, and the terminal is still given back as found.
. "$(dirname "$0")/show_lib.sh" modes-changed "$1" "$2"

cell 12 30 1E "modes changed"
picture "$work/VELQUA.SCR"
printf '\033[37;40m\033[2J\033[0m' >"$work/cleared.ref"
show_reference cleared "$work/cleared.ref"

shows_picture() { plain "$1" | grep -q "modes changed"; }
run show
until_ 10 shows_picture show || fail "no picture"
sleep 0.5  # into the sampling loop
# stty reads the modes back after setting them, and fails when the show
# has taken raw mode back in between: the check is the test's own, below.
stty -F "$(tmux_ display -p -t show '#{pane_tty}')" sane || true
sleep 0.5
tmux_ send-keys -t show q
expect_end show 0
same_screen show cleared || fail "q did not stop the show:"$'\n'"$(plain show)"
finish
