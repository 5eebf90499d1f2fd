#!/bin/bash
# The picture exactly as tmux shows it, then a plain key: the window cleared
# in grey on black, the cursor top-left and visible, exit status 0.
. "$(dirname "$0")/show_lib.sh" picture "$1" "$2"

cell 2 3 1E "VELQUA"
cell 2 12 8D "*"
cell 3 1 4F "white on red"
cell 4 70 0A "green"
cell 4 79 70 "in"
picture "$work/VELQUA.SCR"
reference "$work/picture.ref"
printf '\033[37;40m\033[2J\033[0m' >"$work/cleared.ref"
show_reference picture "$work/picture.ref"
show_reference cleared "$work/cleared.ref"

run show
until_ 10 same_screen show picture ||
  fail "the picture differs from its reference:"$'\n'"$(capture show | cat -v)"
[ "$(cursor show | cut -d, -f3)" = 0 ] || fail "the cursor shows during the show"

tmux_ send-keys -t show x
expect_end show 0
same_screen show cleared || fail "the window is not cleared in grey on black"
[ "$(cursor show)" = "0,0,1" ] || fail "the cursor is at $(cursor show), not top-left and visible"
finish
