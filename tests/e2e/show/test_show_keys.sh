#!/bin/bash
# Extended keys and Ctrl+C end the show as a plain key does.
. "$(dirname "$0")/show_lib.sh" keys "$1" "$2"

cell 12 30 1E "keys end the show"
picture "$work/VELQUA.SCR"
printf '\033[37;40m\033[2J\033[0m' >"$work/cleared.ref"
show_reference cleared "$work/cleared.ref"

shows_picture() { plain "$1" | grep -q "keys end the show"; }
for key in F1 Up C-c Escape; do
  session="key-$key"
  run "$session"
  until_ 10 shows_picture "$session" || fail "$key: no picture"
  # The key again until the show ends: one that comes before the show has
  # drained the keys waiting at its start is drained with them.
  press_until_ended "$session" "$key" || fail "$key: the show did not end"
  expect_end "$session" 0
  same_screen "$session" cleared || fail "$key: the window is not cleared"
  [ "$(cursor "$session")" = "0,0,1" ] || fail "$key: the cursor is at $(cursor "$session")"
done
finish
