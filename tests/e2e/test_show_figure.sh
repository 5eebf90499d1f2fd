#!/bin/bash
# A figure found by the probes animates in its own cell and the cell above,
# and nothing else on the screen moves.
. "$(dirname "$0")/show_lib.sh" figure "$1" "$2"

cell 3 5 0E "X"
cell 4 5 0F "<"
cell 4 20 0B "still"
picture "$work/VELQUA.SCR"

run show
states=""
others=""
deadline=$((SECONDS + 8))
while [ "$SECONDS" -lt "$deadline" ]; do
  screen="$(plain show)"
  above="$(sed -n 3p <<<"$screen")"
  below="$(sed -n 4p <<<"$screen")"
  states+="[${above:4:1}${below:4:1}]"
  # Everything but the two cells, as one line.
  others="$(sed -n '1,2p;5,25p' <<<"$screen" | tr -d '\n')|${above:0:4}${above:5}|${below:0:4}${below:5}"
  [ "$others" = "||    still" ] || { fail "other cells changed: $others"; break; }
  case "$states" in *"[\\/]"*"[ <]"*) break ;; esac
  sleep 0.05
done
case "$states" in
  *"[\\/]"*) ;;
  *) fail "no frame of the animation seen: $states" ;;
esac
case "$states" in
  *"[ <]"*) ;;
  *) fail "the figure did not come back with a blank above it: $states" ;;
esac

tmux_ send-keys -t show q
expect_end show 0
finish
