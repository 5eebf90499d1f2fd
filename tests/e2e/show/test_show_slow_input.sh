#!/bin/bash
# A redirected input whose writer is slow (a pipe with nothing in it yet):
# the show runs on meanwhile; a byte that comes is a key, and the end of
# the input ends the show, as with a file.
. "$(dirname "$0")/show_lib.sh" slow-input "$1" "$2"

cell 12 30 1E "slow input"
picture "$work/VELQUA.SCR"
reference "$work/picture.ref"
show_reference picture "$work/picture.ref"
printf '\033[37;40m\033[2J\033[0m' >"$work/cleared.ref"
show_reference cleared "$work/cleared.ref"

# Writers that wait, until the test has seen the show run on the silent
# input (for 30 s at most), before they write a byte, or before they go.
mkfifo "$work/input-key.fifo" "$work/input-end.fifo"
told() { local i; for ((i = 0; i < 600; i++)); do [ -e "$1" ] && return; sleep 0.05; done; }
(told "$work/write-key"; printf x; exec sleep 60) >"$work/input-key.fifo" &
keyWriter=$!
(told "$work/write-end") >"$work/input-end.fifo" &
endWriter=$!

run key "<input-key.fifo"
run end "<input-end.fifo"
shows_picture() { plain "$1" | grep -q "slow input"; }
until_ 10 shows_picture key || fail "key: no picture while the input is silent"
until_ 10 shows_picture end || fail "end: no picture while the input is silent"
: >"$work/write-key"
: >"$work/write-end"
expect_end key 0
same_screen key cleared || fail "the byte did not stop the show as a key"
expect_end end 0
same_screen end picture || fail "the end of the input did not leave the picture"
kill "$keyWriter" "$endWriter" 2>/dev/null
finish
