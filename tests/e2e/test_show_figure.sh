#!/bin/bash
# A figure found by the probes animates in its own cell and the cell above,
# and nothing else on the screen moves.
. "$(dirname "$0")/show_lib.sh" figure "$1" "$2"

cell 3 5 0E "X"
cell 4 5 0F "<"
cell 4 20 0B "still"
picture "$work/VELQUA.SCR"

# The screen as 25 lines of 80 cells, trailing blanks included.
padded() { plain show | head -n 25 | while IFS= read -r line; do printf '%-80s\n' "$line"; done; }
# The screen with the figure's cell and the cell above masked.
masked() { sed '3s/^\(....\)./\1#/;4s/^\(....\)./\1#/' <<<"$1"; }
shows_picture() { plain show | grep -q still; }

run show
until_ 10 shows_picture || fail "no picture"
baseline="$(masked "$(padded)")"
states=""
deadline=$((SECONDS + 8))
while [ "$SECONDS" -lt "$deadline" ]; do
  screen="$(padded)"
  states+="[$(sed -n 3p <<<"$screen" | cut -c5)$(sed -n 4p <<<"$screen" | cut -c5)]"
  [ "$(masked "$screen")" = "$baseline" ] || { fail "other cells changed:"$'\n'"$screen"; break; }
  case "$states" in *"[\\ ]"*"[ <]"*) break ;; esac
  sleep 0.05
done
# Frames 2 and 4 give way at once; frame 3, "\\" above a blank, stands for
# three pauses.
case "$states" in
  *"[\\ ]"*) ;;
  *) fail "no frame of the animation seen: $states" ;;
esac
case "$states" in
  *"[ <]"*) ;;
  *) fail "the figure did not come back with a blank above it: $states" ;;
esac

tmux_ send-keys -t show q
expect_end show 0
finish
