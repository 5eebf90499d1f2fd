#!/bin/bash
# Standard input from a file: the drain reads it whole and its end ends the
# show at once, with the picture left on the screen.
. "$(dirname "$0")/show_lib.sh" redirected "$1" "$2"

cell 5 10 1E "left on the screen"
cell 6 10 0F "<"
picture "$work/VELQUA.SCR"
reference "$work/picture.ref"
show_reference picture "$work/picture.ref"
printf 'typed ahead\n' >"$work/keys.txt"

run show "<keys.txt"
expect_end show 0
same_screen show picture ||
  fail "the picture is not left as it was:"$'\n'"$(capture show | cat -v)"
finish
