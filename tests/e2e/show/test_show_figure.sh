#!/bin/bash
# A figure found by the probes animates in its own cell and the cell above,
# and nothing else on the screen moves.
. "$(dirname "$0")/show_lib.sh" figure "$1" "$2"

# Four figures, so that the probes (a thousand a second at the most: the
# keyboard is looked at once a millisecond) find one well before the tune
# ends the show.
columns="5 25 45 65"
for column in $columns; do
  cell 3 "$column" 0E "X"
  cell 4 "$column" 0F "<"
done
cell 4 70 0B "still"
picture "$work/VELQUA.SCR"

# The screen as 25 lines of 80 cells, trailing blanks included.
padded() { plain show | head -n 25 | while IFS= read -r line; do printf '%-80s\n' "$line"; done; }
# The screen with the figures' cells and the cells above them masked.
masked() {
  local script="" column
  for column in $columns; do
    script+="3s/^\\(.\\{$((column - 1))\\}\\)./\\1#/;4s/^\\(.\\{$((column - 1))\\}\\)./\\1#/;"
  done
  sed "$script" <<<"$1"
}
shows_picture() { plain show | grep -q still; }

run show
until_ 10 shows_picture || fail "no picture"
baseline="$(masked "$(padded)")"
declare -A states
animated=""
deadline=$((SECONDS + 20))
while [ -z "$animated" ] && [ "$SECONDS" -lt "$deadline" ]; do
  screen="$(padded)"
  [ "$(masked "$screen")" = "$baseline" ] || { fail "other cells changed:"$'\n'"$screen"; break; }
  above="$(sed -n 3p <<<"$screen")"
  figure="$(sed -n 4p <<<"$screen")"
  for column in $columns; do
    states[$column]+="[${above:column-1:1}${figure:column-1:1}]"
    case "${states[$column]}" in *"[\\ ]"*"[ <]"*) animated=$column ;; esac
  done
  sleep 0.05
done
# Frames 2 and 4 give way at once; frame 3, "\\" above a blank, stands for
# three pauses; at the end the figure is back with a blank above it.
# Each column's states with repeats squeezed.
seen() { local column; for column in $columns; do echo "$column: ${states[$column]}"; done |
  sed -E 's/(\[[^]]*\])\1+/\1/g'; }
[ -n "$animated" ] || fail "no figure seen through frame 3 and back:"$'\n'"$(seen)"

tmux_ send-keys -t show q
expect_end show 0
finish
