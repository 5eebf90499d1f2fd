#!/bin/bash
# A figure in row 1 and a missing picture: the report, the key prompt, and
# after a key the end with the error's code as exit status.
. "$(dirname "$0")/show_lib.sh" errors "$1" "$2"

report='at address [0-9A-F]{4}:[0-9A-F]{4}$'
prompted() { plain "$1" | grep -q "^Hit any key to return to system"; }

cell 1 40 0F "<"
picture "$work/VELQUA.SCR"
run row1
until_ 10 prompted row1 || fail "row 1: no key prompt:"$'\n'"$(plain row1)"
plain row1 | grep -Eq "^Illegal function call in module VELQUA   $report" ||
  fail "row 1: no report of error 5:"$'\n'"$(plain row1)"
[ "$(plain row1 | head -n1 | cut -c40)" = "/" ] || fail "row 1: the figure's cell is not frame 1's"
ended row1 && fail "row 1: ended before the key"
press_until_ended row1 z
expect_end row1 5

rm "$work/VELQUA.SCR"
run missing
until_ 10 prompted missing || fail "missing: no key prompt:"$'\n'"$(plain missing)"
plain missing | grep -Eq "^File not found in module VELQUA   $report" ||
  fail "missing: no report of error 53:"$'\n'"$(plain missing)"
press_until_ended missing Enter
expect_end missing 53
finish
