#!/bin/bash
# How the show leaves the terminal: under the picture when the tune ends on a
# taller window (as the text screen leaves it on 25 rows), under the report
# after an error, in the terminal's own colours after a key, and with every
# synchronized update it began also ended.
. "$(dirname "$0")/show_lib.sh" terminal_end "$1" "$2"

cell 12 30 1E "the tune ends the show"
picture "$work/VELQUA.SCR"
shows_picture() { plain "$1" | grep -q "the tune ends the show"; }

# balanced SESSION: as many synchronized updates ended as begun.
balanced() {
  local raw begun ended
  raw=$(cat -v "$work/$1.raw")
  begun=$(grep -o '\^\[\[?2026h' <<<"$raw" | wc -l)
  ended=$(grep -o '\^\[\[?2026l' <<<"$raw" | wc -l)
  [ "$begun" = "$ended" ] || fail "$1: $begun synchronized updates begun, $ended ended"
}

# The tune's end takes a show's length: both windows at once.
run_logged tall 30
run_logged exact 25
# A key.
run_logged key 25
until_ 10 shows_picture key || fail "key: no picture"
press_until_ended key x || fail "key: the show did not end"
expect_end key 0
raw=$(cat -v "$work/key.raw")
clear="${raw##*"^[[?2026h"}"  # the last update: the clear
[ "${clear%%"^[[2J"*}" = "^[[m" ] ||
  fail "key: the clear is not in the terminal's own colours: ${clear:0:80}"
balanced key

# Figures in the top row: the report, the prompt, then the cursor under
# them. Four, so that a loaded machine's probes soon find one.
for column in 10 30 50 70; do cell 1 "$column" 0F "<"; done
picture "$work/row1.scr"
run_logged report 25 row1.scr
prompted() { plain report | grep -q "^Hit any key to return to system"; }
until_ 30 prompted || fail "report: no key prompt:"$'\n'"$(plain report)"
press_until_ended report z
expect_end report 5
prompt_row=$(plain report | grep -n "^Hit any key to return to system" | cut -d: -f1)
[ "$(cursor report)" = "0,$prompt_row,1" ] ||
  fail "report: the cursor is at $(cursor report), not under the prompt (row $prompt_row)"
balanced report

until_ 60 ended tall || fail "tall: the tune did not end the show"
expect_end tall 0
shows_picture tall || fail "tall: the picture is gone"
[ "$(cursor tall)" = "0,25,1" ] || fail "tall: the cursor is at $(cursor tall), not under the picture"
balanced tall
until_ 10 ended exact || fail "exact: the tune did not end the show"
expect_end exact 0
[ "$(cursor exact)" = "0,0,1" ] || fail "exact: the cursor is at $(cursor exact), not where it was"
balanced exact
finish
