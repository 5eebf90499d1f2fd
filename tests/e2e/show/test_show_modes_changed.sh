#!/bin/bash
# The terminal's modes changed under the show from another shell (`stty
# sane` sends no signal): the show takes raw mode back, so a key with no
# Enter still stops it, and the terminal is still given back as found.
# Each step waits on the terminal itself: its modes, read from outside.
. "$(dirname "$0")/show_lib.sh" modes-changed "$1" "$2"

cell 12 30 1E "modes changed"
picture "$work/VELQUA.SCR"
printf '\033[37;40m\033[2J\033[0m' >"$work/cleared.ref"
show_reference cleared "$work/cleared.ref"

shows_picture() { plain "$1" | grep -q "modes changed"; }
# raw TTY: the terminal reads no lines (canonical mode is off).
raw() { stty -F "$1" -a | grep -Eq '(^| )-icanon( |$)'; }
run show
until_ 10 shows_picture show || fail "no picture"
tty=$(tmux_ display -p -t show '#{pane_tty}')
until_ 10 raw "$tty" || fail "the show did not put its terminal in raw mode"
# stty reads the modes back after setting them, and fails when the show
# has taken raw mode back in between: the check is the test's own, below.
stty -F "$tty" sane || true
until_ 10 raw "$tty" || fail "the show did not take raw mode back: $(stty -F "$tty" -a | head -4)"
tmux_ send-keys -t show q
expect_end show 0
same_screen show cleared || fail "q did not stop the show:"$'\n'"$(plain show)"
finish
