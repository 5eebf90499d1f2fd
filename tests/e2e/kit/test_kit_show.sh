#!/bin/bash
# velqua-kit scr show: the picture drawn on the terminal as the show draws
# it, the terminal given back as it was, the prompt on the line below.
. "$(dirname "$0")/../show/show_lib.sh" kit-show "$1" "$2"
kit="$build/velqua-kit"

# Every cell in colour, so that no cell is the grey-on-black blank that the
# terminal may be taken to hold already.
for row in $(seq 25); do cell "$row" 1 17 "$(printf '%80s' '')"; done
cell 1 1 1E "velqua-kit"
cell 2 40 CF "bright on red"
cell 25 75 0A "green"
picture "$work/PIC.SCR"
reference "$work/pic.ref"

tmux_ new-session -d -s ref -x 80 -y 30 "cat '$work/pic.ref'; sleep 600"
tmux_ new-session -d -s kit -x 80 -y 30 -c "$work" \
  "stty -g >kit.stty-before; env -u COLORTERM LC_ALL=C.UTF-8 VELQUA_COLOURS=16 '$kit' scr show PIC.SCR; \
   $(after_command kit)"
expect_end kit 0
top() { capture "$1" | head -n 25; }
[ "$(top kit)" = "$(top ref)" ] ||
  fail "the picture differs from its reference:"$'\n'"$(top kit | cat -v)"
[ "$(cursor kit)" = "0,25,1" ] || fail "the cursor is at $(cursor kit), not below the picture"
finish
